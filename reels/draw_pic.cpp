#include "reels/draw_pic.h"

DrawPic drawpic;

void resetDrawPic() { drawpic = DrawPic(); }
