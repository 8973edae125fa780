// Build tool: scales the program's icon to the sizes of the hicolor icon
// theme, as OUT/<n>x<n>/apps/NAME.png.
//   iconsizes ICON.png OUT NAME SIZE...

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

// Reads the icon once, then writes one PNG for each size in the order given, stopping at the first
// failure; files already written stay. The exit code is 2 for bad arguments and 1 when reading or
// writing fails.
int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: iconsizes ICON.png OUT NAME SIZE...\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "iconsizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        // toInt gives 0 for text that is no number, so the check below rejects that along with
        // zero and negative sizes.
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "iconsizes: bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        // The proportions are kept: an icon of 100 by 50 at size 48 becomes 48 by 24.
        const QImage scaled = icon.width() == size
            ? icon
            : icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(dir) || !scaled.save(dir + u'/' + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "iconsizes: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
