"""The colours of the pub: wood, felt, foam and amber."""

OUTLINE = (34, 20, 10)
WOOD_DARK = (58, 34, 18)
WOOD = (96, 58, 30)
WOOD_LIGHT = (140, 88, 46)
WOOD_GRAIN = (78, 46, 24)
FELT_DARK = (22, 70, 44)
FELT = (31, 92, 58)
FELT_LIGHT = (40, 110, 70)
FOAM = (255, 250, 232)
FOAM_SHADE = (232, 222, 190)
FOAM_DEEP = (200, 188, 150)
AMBER = (232, 163, 23)
AMBER_DARK = (176, 110, 14)
AMBER_LIGHT = (250, 200, 80)
GLASS = (210, 230, 235)
RED = (200, 24, 36)
BLACK = (24, 24, 32)
WHITE = (255, 255, 255)
PAPER = (250, 246, 236)
INK = (255, 244, 214)  # the fonts' light glyphs
KEY = (0, 160, 160)    # the fonts' background, keyed out
CARD_KEY = (0, 255, 0)  # outside the cards' corners, keyed out of card copies
PICTURE_KEY = (255, 0, 200)  # backgrounds keyed out of the rules and the game pieces
