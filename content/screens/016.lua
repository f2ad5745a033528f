-- Folder 16: The loading pictures (video clips).
-- A shared layout part: assets and texts, no widgets (see README.md).
-- Each picture is a glimpse of a world: its scene slowly panned with one of its things bobbing in the middle, two
-- pictures a world. The loading screen centres most pictures on (481, 335) of a 640-wide frame, three of them
-- (1886, 1889, 1895) on points of their own; the frame of folder 15 stands around the common place, so those three
-- carry a clear margin that moves their 160 x 120 picture to it.

local scale = 800 / 640
local common = { 481, 335 }
local ownCentres = { [1886] = { 440, 360 }, [1889] = { 428, 343 }, [1895] = { 458, 351 } }
local glimpses = {
  { "world01", "anchor" }, { "world02", "apple" }, { "world03", "bicycle" }, { "world04", "fish" },
  { "world05", "cactus" }, { "world06", "snowman" }, { "world07", "frog" }, { "world08", "crown" },
  { "world09", "hourglass" }, { "world10", "crab" }, { "world11", "fire" }, { "world12", "balloon" },
  { "world01", "sailboat" }, { "world02", "pear" }, { "world03", "bag" }, { "world04", "shell" },
  { "world05", "hat" }, { "world06", "penguin" }, { "world07", "banana" }, { "world08", "shield" },
  { "world09", "camera" }, { "world10", "octopus" }, { "world11", "mushroom" }, { "world12", "kite" },
}

local function picture(id, n)
  local glimpse = glimpses[n]
  local recipe = { kind = "clip", w = 160, h = 120, frames = 12, fps = 12, format = "gwvideo", palette = glimpse[1],
                   emoji = glimpse[2], bob = 3, sparkles = 16, seed = id }
  local own = ownCentres[id]
  if own ~= nil then
    -- The screen puts the clip's centre on its own point: a margin twice the distance to the common place, on the
    -- side away from it, brings the picture's centre there.
    local dx = math.floor(common[1] * scale) - math.floor(own[1] * scale)
    local dy = math.floor(common[2] * scale) - math.floor(own[2] * scale)
    recipe.margin = { math.max(0, 2 * dx), math.max(0, 2 * dy), math.max(0, -2 * dx), math.max(0, -2 * dy) }
    recipe.w = 160 + 2 * math.abs(dx)
    recipe.h = 120 + 2 * math.abs(dy)
  end
  return recipe
end

local assets = {
  { id = 1877, kind = "video", member = "loadingPicture0", role = "loading picture", recipe = picture(1877, 1) },
  { id = 1878, kind = "video", member = "loadingPicture1",
    role = "the loading videos' second entry, which the loading pictures leave out", recipe = nil },
}
for id = 1879, 1901 do
  assets[#assets + 1] = { id = id, kind = "video", member = "loadingPicture" .. (id - 1877), role = "loading picture",
                          recipe = picture(id, id - 1877) }
end

return {
  folder = 16,
  hint = 31,
  class = "LayoutPart16",
  assets = assets,
}
