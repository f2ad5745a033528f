-- Folder 28: Music tracks.
-- A shared layout part: assets and texts, no widgets (see README.md).
return {
  folder = 28,
  hint = 10,
  class = "LayoutPart28",
  assets = {
    { id = 6621, kind = "sample", member = "musicTrack1", role = "music track", recipe = { kind = "music", bars = 8, tempo = 92, loop = false, seed = 21 } },
    { id = 6622, kind = "sample", member = "musicTrack2", chosen = true, recipe = { kind = "music", bars = 4, tempo = 104, seed = 22 } },
    { id = 6623, kind = "sample", member = "sequenceMusic", role = "the text sequence's music", recipe = { kind = "music", bars = 8, tempo = 88, seed = 23 } },
    { id = 6624, kind = "sample", member = "frontEndMusic", role = "the front-end music", recipe = { kind = "music", bars = 8, intro_bars = 1, tempo = 108, seed = 24 } },
  },
}
