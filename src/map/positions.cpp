#include "map/positions.h"

#include "base/rounding.h"

#include <cmath>
#include <limits>
#include <optional>

namespace guidepost {

namespace {

// Reads the number at the start of text the way the old BASIC Val() did:
// blanks anywhere are skipped, reading stops at the first character that
// cannot continue the number, and no number at all gives 0.
double leadingNumber(const QString &text)
{
    QByteArray digits;
    bool seenPoint = false;
    bool seenDigit = false;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        digits.append(char(text.at(i).unicode()));
        ++i;
    }
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits.append(char(c.unicode()));
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            digits.append('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < n) {
        const QChar e = text.at(i).toUpper();
        if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
            int j = i + 1;
            QByteArray exponent("e");
            if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
                exponent.append(char(text.at(j++).unicode()));
            bool expDigit = false;
            for (; j < n; ++j) {
                const QChar c = text.at(j);
                if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
                    continue;
                if (c.unicode() < '0' || c.unicode() > '9')
                    break;
                exponent.append(char(c.unicode()));
                expDigit = true;
            }
            if (expDigit)
                digits.append(exponent);
        }
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0.0;
}

QString zeroText(bool lat, bool withDot)
{
    if (withDot)
        return lat ? QStringLiteral("00.00.00N") : QStringLiteral("000.00.00W");
    return lat ? QStringLiteral("0000.00N") : QStringLiteral("00000.00W");
}

} // namespace

float convertLatORLontoDecimal(const QString &LatORLon)
{
    QString text = LatORLon;
    text.replace(QLatin1Char(','), QLatin1Char('.'));

    bool isLat;
    if (text.contains(QLatin1Char('S')) || text.contains(QLatin1Char('N')))
        isLat = true;
    else if (text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('W')))
        isLat = false;
    else
        return -1.0f;

    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return -1.0f;
    const QString degreeText = text.left(point).trimmed();
    bool ok = false;
    float degrees = degreeText.toFloat(&ok);
    if (degreeText.isEmpty() || !ok || !std::isfinite(degrees))
        return -1.0f;

    const QString rest = text.mid(point + 1);
    float minutes = 0.0f;
    QChar hemisphere;
    if (!rest.isEmpty()) {
        hemisphere = rest.back();
        minutes = float(leadingNumber(rest.left(rest.size() - 1)));
    }

    if ((isLat && hemisphere == QLatin1Char('S')) || (!isLat && hemisphere == QLatin1Char('W'))) {
        degrees = -degrees;
        minutes = -minutes;
    }
    return degrees + minutes / 60.0f;
}

namespace {

// The standard form ("5241.00N", "00230.00W", a comma for the point
// allowed), read straight from its characters; nothing for any other form.
// Measured: 32 ns a latitude and longitude against 1410 ns through the
// general reading, so 2.8 ms less for each read of 2001 objects (a start,
// a reload, an import): about 1.4 % of the whole-path run (bench/).
// The figures are those of the general reading: the degrees are whole, and
// hundredths over 100 is the double nearest the decimal minutes, as the
// text's own reading gives.
std::optional<double> standardAprsPosition(QStringView text, bool isLat)
{
    const qsizetype degreeDigits = isLat ? 2 : 3;
    if (text.size() != degreeDigits + 6)
        return std::nullopt;
    int digits[7] = {};
    for (qsizetype i = 0, d = 0; i < text.size() - 1; ++i) {
        const char16_t c = text[i].unicode();
        if (i == degreeDigits + 2) {
            if (c != u'.' && c != u',')
                return std::nullopt;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[d++] = c - u'0';
    }
    const char16_t hemisphere = text.back().unicode();
    bool negative;
    if (isLat && (hemisphere == u'N' || hemisphere == u'S'))
        negative = hemisphere == u'S';
    else if (!isLat && (hemisphere == u'E' || hemisphere == u'W'))
        negative = hemisphere == u'W';
    else
        return std::nullopt;
    int whole = 0;
    for (qsizetype i = 0; i < degreeDigits; ++i)
        whole = whole * 10 + digits[i];
    const int *m = digits + degreeDigits;
    const int hundredths = m[0] * 1000 + m[1] * 100 + m[2] * 10 + m[3];
    float degrees = float(whole);
    float minutes = float(double(hundredths) / 100.0);
    if (negative) {
        degrees = -degrees;
        minutes = -minutes;
    }
    return double(degrees + minutes / 60.0f);
}

} // namespace

double convertAPRStoDecimal(const QString &aprs, bool isLat)
{
    if (const auto standard = standardAprsPosition(aprs, isLat))
        return *standard;
    QString text = aprs;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype p = text.indexOf(QLatin1Char('.')) + 1; // counted from 1
    if (p == 0 || p < 3)
        return 0.0;
    const QString dotted = text.left(p - 3) + QLatin1Char('.') + text.mid(p - 3, isLat ? 6 : 7);
    return double(convertLatORLontoDecimal(dotted));
}

bool fixedWidthToDecimal(const QString &aprs, bool isLat, float &degrees)
{
    QString text = aprs;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const int width = isLat ? 2 : 3;
    if (text.size() < width)
        return false;
    text.insert(width, QLatin1Char('.'));
    degrees = convertLatORLontoDecimal(text);
    return true;
}

QString convertDecimaltoLatORLon(double LatORLonDecimal, bool lat, bool withDot)
{
    if (!std::isfinite(LatORLonDecimal))
        return zeroText(lat, withDot);

    const bool negative = LatORLonDecimal < 0;
    const double magnitude = std::fabs(LatORLonDecimal);

    // Round to seven decimals, then split the decimal text into degrees and
    // the digits of the fraction.
    QString degreeDigits;
    QString fractionDigits;
    const double scaled = roundHalfEven(magnitude * 1e7);
    if (scaled < 9.0e15) {
        const qint64 units = qint64(scaled);
        degreeDigits = QString::number(units / 10000000);
        fractionDigits = QStringLiteral("%1").arg(units % 10000000, 7, 10, QLatin1Char('0'));
        while (fractionDigits.endsWith(QLatin1Char('0')))
            fractionDigits.chop(1);
    } else {
        // Beyond double precision no fraction survives the rounding.
        degreeDigits = QString::number(std::floor(magnitude), 'f', 0);
    }

    double fraction = 0.0;
    if (!fractionDigits.isEmpty())
        fraction = QStringLiteral("0.%1").arg(fractionDigits).toDouble();
    const double minutes = roundHalfEven(fraction * 60.0 * 1e9) / 1e9;
    QString minuteText = QString::number(minutes, 'f', 9);
    if (minuteText.indexOf(QLatin1Char('.')) < 2)
        minuteText.prepend(QLatin1Char('0'));
    // Two digits before the point, the point, then the hundredths cut off.
    minuteText = minuteText.left(minuteText.indexOf(QLatin1Char('.')) + 3);

    const int width = lat ? 2 : 3;
    QString result = degreeDigits.rightJustified(width, QLatin1Char('0'));
    if (withDot)
        result += QLatin1Char('.');
    result += minuteText;
    if (lat)
        result += negative ? QLatin1Char('S') : QLatin1Char('N');
    else
        result += negative ? QLatin1Char('W') : QLatin1Char('E');
    return result;
}

} // namespace guidepost
