// artgen: draws the program's pictures at build time.
//   artgen OUTPUT_FOLDER
// Every picture is drawn here from shapes and colours; none is copied from anywhere.
// Background tiles wrap around their edges, so they repeat without seams.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Draws `paint` nine times, shifted by the tile's size, so shapes that cross an edge come
// back on the opposite one.
template <typename Paint>
void Wrapped(QPainter& p, QSize size, Paint paint) {
    for (int dy : {-1, 0, 1}) {
        for (int dx : {-1, 0, 1}) {
            p.save();
            p.translate(dx * size.width(), dy * size.height());
            paint(p);
            p.restore();
        }
    }
}

void Emboss(QPainter& p, const QRectF& r, QColor face, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(face.lighter(118));
    p.drawRoundedRect(r.translated(-1, -1), radius, radius);
    p.setBrush(face.darker(125));
    p.drawRoundedRect(r.translated(1.5, 1.5), radius, radius);
    p.setBrush(face);
    p.drawRoundedRect(r, radius, radius);
}

// 200 x 200, light grey: rows of embossed rectangles of two lengths, like soft bricks.
QImage MainBackground() {
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(QColor(214, 216, 220));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Wrapped(p, img.size(), [](QPainter& q) {
        const int widths[] = {60, 40, 50, 50, 30, 70};
        for (int row = 0; row < 8; ++row) {
            double x = (row % 2) * 25.0;
            int i = row;
            while (x < 200) {
                const int w = widths[i++ % 6];
                const int shade = 222 + ((row * 7 + i * 3) % 5) * 3;
                Emboss(q, QRectF(x + 3, row * 25 + 3, w - 6, 19), QColor(shade, shade, shade + 3),
                       3);
                x += w;
            }
        }
    });
    return img;
}

// 128 x 64, pale pink and white interlocking tiles: each tile has a round tab that fits
// into its neighbour, like puzzle pieces.
QImage MessageBackground() {
    QImage img(128, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor pink(250, 214, 224);
    Wrapped(p, img.size(), [&](QPainter& q) {
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                if ((row + col) % 2 != 0) {
                    continue;
                }
                QPainterPath piece;
                const QRectF r(col * 32, row * 32, 32, 32);
                piece.addRect(r);
                piece.addEllipse(QPointF(r.right(), r.center().y()), 7, 7);   // tab to the right
                piece.addEllipse(QPointF(r.center().x(), r.bottom()), 7, 7);  // tab downward
                QPainterPath notch;
                notch.addEllipse(QPointF(r.left(), r.center().y()), 7, 7);
                notch.addEllipse(QPointF(r.center().x(), r.top()), 7, 7);
                q.setPen(QPen(QColor(236, 180, 198), 1));
                q.setBrush(pink);
                q.drawPath(piece.subtracted(notch));
            }
        }
    });
    return img;
}

// 160 x 160, light grey woven fabric: warp and weft bands passing over and under.
QImage Fabric() {
    QImage img(160, 160, QImage::Format_RGB32);
    img.fill(QColor(200, 202, 206));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int band = 20;
    for (int y = 0; y < 160; y += band) {
        for (int x = 0; x < 160; x += band) {
            const bool warpOver = ((x + y) / band) % 2 == 0;
            QLinearGradient g(warpOver ? QPointF(x, 0) : QPointF(0, y),
                              warpOver ? QPointF(x + band, 0) : QPointF(0, y + band));
            g.setColorAt(0, QColor(206, 208, 212));
            g.setColorAt(0.5, QColor(236, 237, 240));
            g.setColorAt(1, QColor(196, 198, 202));
            p.fillRect(QRectF(x + 1, y + 1, band - 2, band - 2), g);
            p.setPen(QPen(QColor(220, 221, 225), 1));
            for (int k = 4; k < band; k += 4) {
                if (warpOver) {
                    p.drawLine(QPointF(x + k, y + 2), QPointF(x + k, y + band - 2));
                } else {
                    p.drawLine(QPointF(x + 2, y + k), QPointF(x + band - 2, y + k));
                }
            }
        }
    }
    return img;
}

// 196 x 199, grey: embossed 0 and 1 digits scattered in rows.
QImage Digits() {
    QImage img(196, 199, QImage::Format_RGB32);
    img.fill(QColor(176, 178, 182));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f("Liberation Sans");
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    QRandomGenerator rng(20080303);
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            const QString digit = rng.bounded(2) ? "1" : "0";
            const QPointF at(col * 22 + (row % 2) * 11 + 2, row * 22 + 18);
            p.setPen(QColor(206, 208, 212));
            p.drawText(at - QPointF(1, 1), digit);
            p.setPen(QColor(132, 134, 138));
            p.drawText(at + QPointF(1, 1), digit);
            p.setPen(QColor(178, 180, 184));
            p.drawText(at, digit);
        }
    }
    return img;
}

// A 32 x 32 loudspeaker; with notes when the music can be switched on.
QImage Speaker(QColor body, bool notes) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(body);
    QPainterPath cone;
    cone.moveTo(3, 12);
    cone.lineTo(9, 12);
    cone.lineTo(17, 5);
    cone.lineTo(17, 27);
    cone.lineTo(9, 20);
    cone.lineTo(3, 20);
    cone.closeSubpath();
    p.drawPath(cone);
    if (notes) {
        p.setBrush(QColor(30, 30, 30));
        p.setPen(QPen(QColor(30, 30, 30), 1.6));
        p.drawEllipse(QPointF(21.5, 23), 2.6, 2);
        p.drawEllipse(QPointF(28, 20), 2.6, 2);
        p.drawLine(QPointF(24, 23), QPointF(24, 9));
        p.drawLine(QPointF(30.5, 20), QPointF(30.5, 6));
        p.drawLine(QPointF(24, 9), QPointF(30.5, 6));
    } else {
        p.setPen(QPen(body.darker(130), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 11), QPointF(29, 21));
        p.drawLine(QPointF(29, 11), QPointF(21, 21));
    }
    return img;
}

// A small multiplication table on a warm tile: a row of blue headings, a column of green
// ones, cream cells and one cell lit as the answer. Drawn on a 48 x 48 grid at the size
// asked; from 32 pixels the corner shows "x", from 48 the headings "7" and "8" and the lit
// cell "56". At 16 pixels it still reads as a coloured grid, never as a close button.
QImage Icon(int size = 48) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 48.0, size / 48.0);
    QLinearGradient warm(0, 2, 0, 46);
    warm.setColorAt(0, QColor(255, 214, 102));
    warm.setColorAt(1, QColor(247, 160, 60));
    p.setPen(QPen(QColor(170, 90, 20), size >= 32 ? 1.5 : 2));
    p.setBrush(warm);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);

    const QColor corner(40, 50, 120), top(60, 120, 215), left(50, 160, 90), cell(255, 251, 240),
        lit(255, 90, 90);
    constexpr double kTile = 10, kGap = 2, kStart = 7;
    auto tile = [&](int row, int column) {
        return QRectF(kStart + column * (kTile + kGap), kStart + row * (kTile + kGap), kTile,
                      kTile);
    };
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QColor fill = r == 0 && c == 0   ? corner
                                : r == 0           ? top
                                : c == 0           ? left
                                : r == 2 && c == 2 ? lit
                                                   : cell;
            p.setBrush(fill);
            p.drawRoundedRect(tile(r, c), 2.5, 2.5);
        }
    }
    if (size >= 32) {
        QFont f("Liberation Sans");
        f.setBold(true);
        f.setPixelSize(9);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(tile(0, 0), Qt::AlignCenter, QStringLiteral("\u00D7"));
        if (size >= 48) {
            p.drawText(tile(0, 2), Qt::AlignCenter, QStringLiteral("8"));
            p.drawText(tile(2, 0), Qt::AlignCenter, QStringLiteral("7"));
            f.setPixelSize(7);
            p.setFont(f);
            p.drawText(tile(2, 2), Qt::AlignCenter, QStringLiteral("56"));
        }
    }
    return img;
}

bool Save(const QImage& img, const QString& folder, const QString& name) {
    const bool jpeg = name.endsWith(".jpg");
    if (!img.save(folder + "/" + name, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(name));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const bool ok = Save(MainBackground(), out, "main_bg.jpg") &&
                    Save(MessageBackground(), out, "message_bg.jpg") &&
                    Save(Fabric(), out, "fabric_bg.jpg") && Save(Digits(), out, "digits_bg.jpg") &&
                    Save(Speaker(QColor(220, 40, 40), false), out, "speaker_off.png") &&
                    Save(Speaker(QColor(40, 170, 60), true), out, "speaker_on.png") &&
                    Save(Icon(), out, "icon.png");
    bool icons = ok;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icons = icons && Save(Icon(size), out, QString("icon-%1.png").arg(size));
    }
    return icons ? 0 : 1;
}
