/*
 * Rearranges dates between their stored and shown text, filters the keys of a date field and reads
 * typed dates. The first two conversions move characters by position and check nothing;
 * ConvertiData alone proves that a date exists, first by pattern and then through QDate.
 */
#include "shared/helpers/Date.h"

#include "platform/ui/Ui.h"

#include <QRegularExpression>

namespace cellarix {

QString RaddrizzaData(const QString& data, int16_t nca, const QString& Tpsep)
{
    // Clamped because left() with a negative count would return the whole text.
    const QString anno = nca == 2 ? data.mid(2, 2) : data.left(qMax<int16_t>(nca, 0));
    return data.mid(6, 2) + Tpsep + data.mid(4, 2) + Tpsep + anno;
}

QString RovesciaData(const QString& sData)
{
    // "31/12/2024" gives "20241231"; a two-digit year gives only six characters.
    return sData.mid(6, 4) + sData.mid(3, 2) + sData.left(2);
}

void FiltroTastiData(int16_t& KeyAscii, QString& testo)
{
    if (KeyAscii == 'd' || KeyAscii == 'D') {
        testo = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        return;
    }
    if ((KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == '/' || KeyAscii == 8)
        return;
    ui::beep();
    KeyAscii = 0;
}

std::optional<QDate> ConvertiData(QStringView testo)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\s*(\\d{1,2})\\s*[/.-]\\s*(\\d{1,2})\\s*(?:[/.-]\\s*(\\d{1,4})?)?\\s*$"));
    const auto m = forma.match(testo.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const int giorno = m.captured(1).toInt();
    const int mese = m.captured(2).toInt();
    int anno = QDate::currentDate().year();
    const QString a = m.captured(3);
    if (!a.isEmpty()) {
        anno = a.toInt();
        // The number of digits typed decides: "29" gives 2029 and "30" 1930, while "099" or "0024"
        // is refused.
        if (a.size() <= 2)
            anno += anno < 30 ? 2000 : 1900;
        else if (anno < 100)
            return std::nullopt;
    }
    const QDate data(anno, mese, giorno);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

}  // namespace cellarix
