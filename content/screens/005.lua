-- Folder 5: The guide speakers' clips: Vessa (A) as the owl and Starmantle (B) as the star that the level
-- shows them by.
-- A shared layout part: assets and texts, no widgets (see README.md).
return {
  folder = 5,
  hint = 26,
  class = "LayoutPart05",
  assets = {
    { id = 6556, kind = "image", member = "asset6556", chosen = true, recipe = nil },
    { id = 6557, kind = "image", member = "asset6557", chosen = true, recipe = nil },
    { id = 6558, kind = "image", member = "asset6558", chosen = true, recipe = nil },
    { id = 6559, kind = "image", member = "asset6559", chosen = true, recipe = nil },
    { id = 6560, kind = "image", member = "asset6560", chosen = true, recipe = nil },
    { id = 6561, kind = "image", member = "asset6561", chosen = true, recipe = nil },
    { id = 6562, kind = "video", member = "speakerAClip1", role = "guide speaker A idling: 14 frames at 20 a second, the 700 ms before a line",
      recipe = { kind = "clip", w = 180, h = 200, frames = 14, fps = 20, format = "gwvideo", palette = "garden", sparkles = 6, emoji = "owl", seed = 51 } },
    { id = 6563, kind = "image", member = "asset6563", chosen = true, recipe = nil },
    { id = 6564, kind = "video", member = "speakerAClip2", role = "guide speaker A talking, looped while a line plays",
      recipe = { kind = "clip", w = 180, h = 200, frames = 20, fps = 20, format = "gwvideo", palette = "garden", sparkles = 30, emoji = "owl", bob = 10, seed = 52 } },
    { id = 6565, kind = "image", member = "asset6565", chosen = true, recipe = nil },
    { id = 6566, kind = "image", member = "asset6566", chosen = true, recipe = nil },
    { id = 6567, kind = "image", member = "asset6567", chosen = true, recipe = nil },
    { id = 6568, kind = "image", member = "asset6568", chosen = true, recipe = nil },
    { id = 6569, kind = "image", member = "asset6569", chosen = true, recipe = nil },
    { id = 6570, kind = "video", member = "speakerBClip1", role = "guide speaker B idling: 14 frames at 20 a second, the 700 ms before a line",
      recipe = { kind = "clip", w = 180, h = 200, frames = 14, fps = 20, format = "gwvideo", palette = "space", sparkles = 6, emoji = "star", seed = 53 } },
    { id = 6571, kind = "image", member = "asset6571", chosen = true, recipe = nil },
    { id = 6572, kind = "image", member = "asset6572", chosen = true, recipe = nil },
    { id = 6573, kind = "video", member = "speakerBClip2", role = "guide speaker B talking, looped while a line plays",
      recipe = { kind = "clip", w = 180, h = 200, frames = 20, fps = 20, format = "gwvideo", palette = "space", sparkles = 30, emoji = "star", bob = 10, seed = 54 } },
    { id = 6574, kind = "image", member = "asset6574", chosen = true, recipe = nil },
    { id = 6575, kind = "image", member = "asset6575", chosen = true, recipe = nil },
  },
}
