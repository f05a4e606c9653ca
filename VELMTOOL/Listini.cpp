/*
 * Turns the price-list and deposit values of the parameter file into arrays, and turns typed rows
 * back into the same fixed-column text. Reading cuts the values at fixed positions and checks
 * nothing. Writing passes each number through NumeroRegionale, tests it against its column and
 * pads it, so that the positions still hold when the value is read again.
 */
#include "VELMTOOL/Listini.h"

#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

#include <QRegularExpression>

namespace cellarix::velmtool {

namespace {

// Numbers the key with at least two digits: radice "Listino_" and 3 give "Listino_03".
QString chiave(const char* radice, int i)
{
    return QLatin1String(radice) + QString::number(i).rightJustified(2, u'0');
}

}  // namespace

TabellaListini LeggiTabelleListini(const QString& fileParametri)
{
    return TabellaListiniDa([&](const QString& sezione, const QString& k) {
        return LeggiStringaIni(k, QString(), sezione, fileParametri);
    });
}

TabellaListini TabellaListiniDa(const std::function<QString(const QString&, const QString&)>& leggi)
{
    TabellaListini t;
    for (int i = 0; i < kListini; ++i) {
        const QString v = leggi(kSezioneListini, chiave("Listino_", i));
        // The cuts skip the bars: in "|01| 30,00| 5,00| 0,00|   |2|" the code is at 1, the mark-up
        // at 4, the discounts at 11 and 17, the deposit at 23 and the decimals at 27. An empty
        // value from leggi gives empty columns.
        t.ListiniGestiti[i] = v.mid(1, 2).trimmed();
        t.RicaricoListino[i] = v.mid(4, 6);
        t.Sconto1Listino[i] = v.mid(11, 5);
        t.Sconto2Listino[i] = v.mid(17, 5);
        t.DepositoListino[i] = v.mid(23, 3);
        t.DecimaliListino[i] = v.mid(27, 1);
    }
    for (int j = 0; j < kDepositi; ++j)
        t.DepositiGestiti[j] =
            leggi(kSezioneDepositi, chiave("Deposito", j)).mid(1, 3).trimmed();
    return t;
}

std::optional<double> NumeroRegionale(const QString& testo)
{
    static const QRegularExpression forma(QStringLiteral(R"(^[+-]?[\d.]*(,\d*)?$)"));
    QString t = testo.trimmed();
    if (t.isEmpty())
        return 0.0;
    // A lone sign or comma fits the pattern, so at least one digit is asked for as well.
    if (!forma.match(t).hasMatch() || !t.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    // The points go before the comma becomes one, or the decimal point would be removed with them:
    // "1.234,5" becomes "1234.5".
    t.remove(u'.');
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QString> ValoreListino(const RigaListino& riga, QString* errore)
{
    struct Colonna {
        const QString* testo;
        const char* nome;
        const char16_t* formato;
        int larghezza;
        double minimo, massimo;
    };
    const Colonna colonne[] = {{&riga.ricarico, "% Ricarico", u"##0.00", 6, -99.99, 999.99},
                               {&riga.sconto1, "1° Sc.", u"#0.00", 5, -9.99, 99.99},
                               {&riga.sconto2, "2° Sc.", u"#0.00", 5, -9.99, 99.99}};
    QString numeri[3];
    for (int i = 0; i < 3; ++i) {
        const Colonna& c = colonne[i];
        // The value by its column and list: the file may hold what nobody typed on this screen.
        const QString valore = QStringLiteral("Il valore ") + c.testo->trimmed() + QStringLiteral(" del campo \"") +
                               QString::fromUtf8(c.nome) + QStringLiteral("\" del listino ") + riga.codice.trimmed();
        const auto v = NumeroRegionale(*c.testo);
        if (!v) {
            if (errore)
                *errore = valore + QStringLiteral(" non è un numero.");
            return std::nullopt;
        }
        // The limits are tested on the two decimals that will be written: 999,994 rounds to 999,99
        // and passes.
        const double arrotondato = vb::Val(vb::Format(*v, c.formato).replace(u',', u'.'));
        if (arrotondato < c.minimo || arrotondato > c.massimo) {
            if (errore)
                *errore = valore + QStringLiteral(" è fuori dai limiti ammessi (") +
                          vb::Format(c.minimo, c.formato) + QStringLiteral(" / ") + vb::Format(c.massimo, c.formato) +
                          QStringLiteral(").");
            return std::nullopt;
        }
        // Padding on the left keeps the column's width: a discount of 5 becomes "5,00" and then "
        // 5,00".
        numeri[i] = (QStringLiteral("    ") + vb::Format(*v, c.formato)).right(c.larghezza);
    }
    return u'|' + riga.codice.leftJustified(2, u' ', true) + u'|' + numeri[0] + u'|' + numeri[1] + u'|' + numeri[2] + u'|' +
           riga.deposito.leftJustified(3, u' ', true) + u'|' + riga.decimali.leftJustified(1, u' ', true) + u'|';
}

QString ValoreDeposito(const QString& codice)
{
    return u'|' + codice.leftJustified(3, u' ', true) + u'|';
}

}  // namespace cellarix::velmtool
