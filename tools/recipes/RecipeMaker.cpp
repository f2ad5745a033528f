/*
 * Finds a recipe's kind by name across the per-source tables and hands the recipe to that kind's
 * extension or generator. Tables are searched in the order tables() lists them, so if two entries
 * share a name, only the first is ever used.
 */
#include "tools/recipes/RecipeMaker.h"

#include "tools/recipes/RecipeKinds.h"

namespace {

std::vector<const std::vector<RecipeKind>*> tables()
{
    return {&pictureRecipeKinds(), &itemRecipeKinds(), &fontRecipeKinds(),  &soundRecipeKinds(),
            &speechRecipeKinds(),  &clipRecipeKinds(), &cursorRecipeKinds()};
}

const RecipeKind& kindOf(const Recipe& recipe)
{
    const std::string kind = recipe.kind();
    // The search is linear over every table on each call, so its cost grows with the number of
    // kinds.
    for (const auto* table : tables())
        for (const RecipeKind& k : *table)
            if (kind == k.name) return k;
    recipe.fail("kind", "unknown kind '" + kind + "'");
}

} // namespace

std::string recipeExtension(const Recipe& recipe)
{
    const RecipeKind& kind = kindOf(recipe);
    return kind.extension(recipe);
}

RecipeAsset makeRecipeAsset(const Recipe& recipe)
{
    return kindOf(recipe).make(recipe);
}

std::vector<std::string> recipeKinds()
{
    std::vector<std::string> out;
    // Names come out in table order, then entry order within each table.
    for (const auto* table : tables())
        for (const RecipeKind& k : *table)
            out.emplace_back(k.name);
    return out;
}
