-- Folder 1: The 18 menu-button clips: a return clip and a hover clip for each of the nine clip kinds.
-- A shared layout part: assets and texts, no widgets (see README.md).
-- A menu button stretches its clips over its picture area and draws its caption on top, and buttons of different
-- meaning share a kind (the main menu's options and quit take kind 4), so the clips carry no words: glints of light
-- rise over the button's face when the pointer comes (hover) and settle when it leaves (return), on a clear ground
-- that lets the face and the caption show. Each kind has the shape of the buttons that use it: the main menu's
-- 240 x 64 (play 7, options and quit 4), the profile slots' 300 x 72 (3), the difficulty choice's 360 x 84 (2);
-- the kinds no screen uses take the main menu's shape.

local kinds = {
  -- kind = { return clip id, hover clip id, width, height, palette }
  [0] = { 2347, 2348, 240, 64, "menu" },
  [1] = { 2353, 2354, 240, 64, "menu" },
  [2] = { 2349, 2350, 360, 84, "garden" },
  [3] = { 2351, 2352, 300, 72, "space" },
  [4] = { 2357, 2358, 240, 64, "menu" },
  [5] = { 2355, 2356, 240, 64, "menu" },
  [6] = { 2359, 2360, 240, 64, "menu" },
  [7] = { 2361, 2362, 240, 64, "forest" },
  [8] = { 2363, 2364, 240, 64, "menu" },
}

local function clip(kind, hover)
  local k = kinds[kind]
  return { kind = "clip", w = k[3], h = k[4], frames = hover and 12 or 8, fps = 20, format = "gwvideo",
           palette = k[5], backdrop = "none", sparkles = hover and 22 or 10, seed = (hover and k[2]) or k[1] }
end

-- In the order the folder has always listed them: kinds 0, 2, 3, 1, 5, 4, 6, 7, 8.
local assets = {}
for _, kind in ipairs({ 0, 2, 3, 1, 5, 4, 6, 7, 8 }) do
  local k = kinds[kind]
  assets[#assets + 1] = { id = k[1], kind = "video", member = "returnClip" .. kind,
                          role = "return clip of menu-button clip kind " .. kind, recipe = clip(kind, false) }
  assets[#assets + 1] = { id = k[2], kind = "video", member = "hoverClip" .. kind,
                          role = "hover clip of menu-button clip kind " .. kind, recipe = clip(kind, true) }
end

return {
  folder = 1,
  hint = 24,
  class = "LayoutPart01",
  assets = assets,
}
