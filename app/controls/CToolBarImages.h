#pragma once
// The tool bar's pictures, drawn in code: one pictogram per command in three modes (normal,
// hot while the pointer is over the button, disabled), each 32 x 30 pixels; and the program
// icon. On a scaled display the pictures are drawn at the screen's resolution (32 d x 30 d
// screen pixels for a device pixel ratio d), not stretched from the 32 x 30 ones.

#include <QIcon>

class CToolBarImages {
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 30;

    // The icon of a tool-bar command id, with pictures for ratio 1 and for every screen's
    // device pixel ratio; a null icon for ids without a picture.
    static QIcon Icon(int id);
    static QIcon ProgramIcon();
    // A photograph seen at a slant and its rectified rectangle, for the about dialog: width x
    // height logical pixels drawn for the device pixel ratio given.
    static QPixmap RectificationPicture(int width, int height, qreal ratio);
};
