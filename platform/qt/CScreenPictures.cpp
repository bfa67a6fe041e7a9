/*
 * Draws code-made pictures and icons for the screens' device pixel ratios: Blank makes the
 * transparent pixmap, Picture paints a Drawing on it, and Icon adds one picture for each ratio
 * that Ratios lists.
 */
#include "CScreenPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

QPixmap CScreenPictures::Blank(QSize logical, qreal ratio) {
    // Rounding up keeps the whole drawing: 15 logical pixels at ratio 1.5 give 23 pixels, not 22.
    QPixmap pixmap(int(std::ceil(logical.width() * ratio)),
                   int(std::ceil(logical.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap CScreenPictures::Picture(QSize logical, qreal ratio, const Drawing& draw) {
    QPixmap pixmap = Blank(logical, ratio);
    QPainter painter(&pixmap);
    draw(painter);
    return pixmap;
}

std::vector<qreal> CScreenPictures::Ratios() {
    // Ratio 1 comes first even with no such screen; each ratio is listed once, compared exactly.
    std::vector<qreal> ratios = {1.0};
    for (const QScreen* screen : QGuiApplication::screens())
        if (std::find(ratios.begin(), ratios.end(), screen->devicePixelRatio()) == ratios.end())
            ratios.push_back(screen->devicePixelRatio());
    return ratios;
}

QIcon CScreenPictures::Icon(QSize logical, const Drawing& draw) {
    QIcon icon;
    for (const qreal ratio : Ratios()) icon.addPixmap(Picture(logical, ratio, draw));
    return icon;
}
