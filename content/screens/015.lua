-- Folder 15: The loading screen: a backdrop with a frame, and one of the loading pictures of folder 16 playing in
-- the frame while the next screen is built. Every picture carries a clear margin that shows its 240 x 180 picture
-- in the middle of the screen, under the backdrop's "Loading..." (see 016.lua); the frame stands around it.
return {
  folder = 15,
  hint = 11,
  class = "ScreenLayout15",
  base = "SystemMessageScreen",
  baseHeader = "game/screenbase/SystemMessageScreen.h",
  parts = { 16 },
  size = { 800, 600 },
  assets = {
    { id = 893, kind = "image", member = "backdropImage", role = "the loading screen's backdrop", chosen = true,
      recipe = { kind = "background", w = 800, h = 600, palette = "space", seed = 15, label = "Loading..." } },
    { id = 895, kind = "image", member = "frameImage", role = "the frame around the loading picture", chosen = true,
      recipe = { kind = "frame", w = 272, h = 212, border = 16 } },
    { id = 894, kind = "sample", member = "loadingMusic", role = "the loading music",
      recipe = { kind = "music", bars = 4, tempo = 100, loop = true, seed = 15 } },
  },
  texts = {},
  widgets = {
    { id = 0xD7D39796, type = 0x39C4B436, member = "backdrop", parent = 0, rect = { 0, 0, 800, 600 }, image = 893 },
    { id = 0x29990F95, type = 0x39C4B436, member = "pictureFrame", parent = 0, rect = { 264, 234, 272, 212 },
      image = 895 },
    { id = 0x785677B6, type = 0xB177E041, member = "picture", parent = 0, rect = { 280, 250, 240, 180 } },
  },
}
