// Draws the program's icon: a photograph with a clock over its corner, for "named after its time".
// Run once after a change of the picture; the PNGs and the ICO it writes are committed.
//   draw-velmora-icon <folder>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>

namespace {

// Drawn on a 256-unit square; sizes below 32 pixels leave out the sun and thicken the outlines,
// which would otherwise blur into the background.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);
  const bool small = size < 32;
  const double outline = small ? 16 : 8;

  // The photograph, slightly turned, with its white border.
  p.save();
  p.translate(112, 112);
  p.rotate(-8);
  const QRectF sheet(-96, -80, 192, 160);
  p.setPen(QPen(QColor(0x37, 0x47, 0x4f), outline));
  p.setBrush(Qt::white);
  p.drawRoundedRect(sheet, 12, 12);
  const QRectF picture = sheet.adjusted(18, 18, -18, -18);
  QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
  sky.setColorAt(0, QColor(0x4f, 0xa3, 0xe0));
  sky.setColorAt(1, QColor(0xb3, 0xdc, 0xf7));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(picture);
  if (!small) {
    p.setBrush(QColor(0xff, 0xc1, 0x07));
    p.drawEllipse(QPointF(picture.left() + 40, picture.top() + 32), 16, 16);
  }
  QPainterPath hills;
  hills.moveTo(picture.left(), picture.bottom());
  hills.lineTo(picture.left(), picture.bottom() - 30);
  hills.lineTo(picture.left() + 55, picture.top() + 40);
  hills.lineTo(picture.left() + 95, picture.bottom() - 40);
  hills.lineTo(picture.left() + 120, picture.bottom() - 60);
  hills.lineTo(picture.right(), picture.bottom() - 20);
  hills.lineTo(picture.right(), picture.bottom());
  hills.closeSubpath();
  p.setBrush(QColor(0x38, 0x8e, 0x3c));
  p.drawPath(hills);
  p.restore();

  // The clock, over the lower right corner.
  const QPointF centre(180, 180);
  const double radius = 68;
  p.setPen(QPen(QColor(0x26, 0x32, 0x38), outline * 1.25));
  p.setBrush(QColor(0xff, 0xf8, 0xe1));
  p.drawEllipse(centre, radius, radius);
  if (!small) {
    p.setPen(QPen(QColor(0x26, 0x32, 0x38), 8, Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; hour += 3) {
      p.save();
      p.translate(centre);
      p.rotate(hour * 30);
      p.drawLine(QPointF(0, -radius + 12), QPointF(0, -radius + 22));
      p.restore();
    }
  }
  p.setPen(QPen(QColor(0xd8, 0x43, 0x15), small ? 18 : 12, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(0, -44));  // minutes
  p.drawLine(centre, centre + QPointF(30, 14));  // hours
  return image;
}

void AppendLe16(QByteArray& out, quint16 value) {
  const quint16 le = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void AppendLe32(QByteArray& out, quint32 value) {
  const quint32 le = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// One 32 x 32 image of 32 bits per pixel in the icon file's bitmap form (a BITMAPINFOHEADER, the
// colour rows bottom up in BGRA, then the 1-bit transparency mask), as resource compilers take it.
QByteArray IcoFile(const QImage& icon32) {
  const QImage image = icon32.convertToFormat(QImage::Format_ARGB32);
  const int side = image.width();
  const auto colourBytes = static_cast<quint32>(side * side * 4);
  const int maskRowBytes = ((side + 31) / 32) * 4;
  const auto maskBytes = static_cast<quint32>(maskRowBytes * side);
  const quint32 headerBytes = 40;

  QByteArray out;
  AppendLe16(out, 0);  // reserved
  AppendLe16(out, 1);  // icon
  AppendLe16(out, 1);  // one image
  out.append(static_cast<char>(side));
  out.append(static_cast<char>(side));
  out.append('\0');  // no palette
  out.append('\0');
  AppendLe16(out, 1);   // planes
  AppendLe16(out, 32);  // bits per pixel
  AppendLe32(out, headerBytes + colourBytes + maskBytes);
  AppendLe32(out, 6 + 16);

  AppendLe32(out, headerBytes);
  AppendLe32(out, static_cast<quint32>(side));
  AppendLe32(out, static_cast<quint32>(side * 2));  // colour rows and mask rows together
  AppendLe16(out, 1);
  AppendLe16(out, 32);
  AppendLe32(out, 0);  // uncompressed
  AppendLe32(out, colourBytes + maskBytes);
  for (int i = 0; i < 4; ++i) AppendLe32(out, 0);

  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) {
      const QRgb pixel = image.pixel(x, y);
      out.append(static_cast<char>(qBlue(pixel)));
      out.append(static_cast<char>(qGreen(pixel)));
      out.append(static_cast<char>(qRed(pixel)));
      out.append(static_cast<char>(qAlpha(pixel)));
    }
  }
  for (int y = side - 1; y >= 0; --y) {
    QByteArray row(maskRowBytes, '\0');
    for (int x = 0; x < side; ++x) {
      if (qAlpha(image.pixel(x, y)) == 0)
        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out.append(row);
  }
  return out;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw-velmora-icon FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int size : {16, 32, 48, 256}) {
    const QString path = folder + QStringLiteral("/velmora-%1.png").arg(size);
    if (!DrawIcon(size).save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  QFile ico(folder + QStringLiteral("/velmora.ico"));
  if (!ico.open(QIODevice::WriteOnly) || ico.write(IcoFile(DrawIcon(32))) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(ico.fileName()));
    return 1;
  }
  return 0;
}
