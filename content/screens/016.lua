-- Folder 16: The loading pictures (video clips).
-- A shared layout part: assets and texts, no widgets (see README.md).
-- The loading screen shows one of these at random, whatever it loads (a level of any world, the world map, the
-- menus), so none of them belongs to a world: each is one of the searcher's things (a magnifier, a compass, a
-- map...) bobbing over the front end's starry ground. The screen centres most pictures on (481, 335) of a
-- 640-wide frame, three of them (1886, 1889, 1895) on points of their own; every picture carries a clear margin
-- that brings its 240 x 180 picture to the middle of the screen, where the frame of folder 15 stands. The legal
-- notice plays them as its slide show, centred on a point of its own that the margin brings to its middle (007.lua).

local scale = 800 / 640
local target = { 400, 340 }
local common = { 481, 335 }
local ownCentres = { [1886] = { 440, 360 }, [1889] = { 428, 343 }, [1895] = { 458, 351 } }
local glimpses = {
  { "menu", "magnifier" }, { "space", "compass" }, { "menu", "map" }, { "space", "hourglass" },
  { "menu", "old_key" }, { "space", "globe" }, { "menu", "lamp" }, { "space", "book" },
  { "menu", "scroll" }, { "space", "clock" }, { "menu", "crystal_ball" }, { "space", "gem" },
  { "menu", "light_bulb" }, { "space", "envelope" }, { "menu", "glasses" }, { "space", "medal" },
  { "menu", "trophy" }, { "space", "star" }, { "menu", "feather" }, { "space", "puzzle" },
  { "menu", "key" }, { "space", "bell" }, { "menu", "camera" }, { "space", "gift" },
  { "menu", "lock" },
}

local function picture(id, n)
  local glimpse = glimpses[n]
  local centre = ownCentres[id] or common
  -- The screen puts the clip's centre on its point: a margin twice the distance to the target, on the side away
  -- from it, brings the picture's centre to the target.
  local dx = target[1] - math.floor(centre[1] * scale)
  local dy = target[2] - math.floor(centre[2] * scale)
  return { kind = "clip", w = 240 + 2 * math.abs(dx), h = 180 + 2 * math.abs(dy), frames = 12, fps = 12,
           format = "gwvideo", palette = glimpse[1], emoji = glimpse[2], bob = 4, sparkles = 16, seed = id,
           margin = { math.max(0, 2 * dx), math.max(0, 2 * dy), math.max(0, -2 * dx), math.max(0, -2 * dy) } }
end

local assets = {
  { id = 1877, kind = "video", member = "loadingPicture0", role = "loading picture", recipe = picture(1877, 1) },
  -- The loading screen leaves this one out; the legal notice's slide show plays it too.
  { id = 1878, kind = "video", member = "loadingPicture1",
    role = "the loading videos' second entry, which the loading pictures leave out", recipe = picture(1878, 25) },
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
