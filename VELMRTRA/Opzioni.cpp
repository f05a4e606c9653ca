/*
 * Turns the options file into the OpzioniRegcom that steers a run. LeggiFileIni puts the defaults
 * in place, lets each key that is set replace its own, and last of all splits the article-card
 * transformation into a digit and a two-character value. The order of the keys matters: several of
 * them write the same three restrictions, most through coda, and the last one that says something
 * wins. manutenzione then tells from the finished values whether the run is maintenance or a
 * print.
 */
#include "VELMRTRA/Opzioni.h"

#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

#include <cmath>
#include <stdexcept>

namespace cellarix::velmrtra {

namespace {

// A number too large for vb::Val counts as 0, which the callers here read as nothing set.
double valore(const QString& t)
{
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// Document number (1-6), alphanumeric part (7) and causal (8-10), each taken when it says something.
void coda(OpzioniRegcom& o, const QString& t)
{
    // For a key holding "SI000123A245" the text here is "000123A245": number "000123", part "A",
    // causal "245". A shorter text leaves the later pieces empty, and those change nothing.
    const QString numero = t.mid(0, 6);
    const QString alfa = t.mid(6, 1);
    const QString causale = t.mid(7, 3);
    if (valore(numero) != 0)
        o.TrattaRegistriCantina_NumDoc = numero.toUpper();
    if (!alfa.trimmed().isEmpty())
        o.TrattaRegistriCantina_AlfDoc = alfa.toUpper();
    if (valore(causale) != 0)
        o.TrattaRegistriCantina_codCau = causale.toUpper();
}

// Carries no data: throwing it only leaves the sequence of keys in LeggiFileIni, and what was
// assigned before stays in o.
struct LetturaInterrotta {};

}  // namespace

bool OpzioniRegcom::manutenzione() const
{
    // The article-card option is tested against "NO" because once read it holds a digit from 0 to
    // 7 and no longer "SI"; the deposit option holds a code, so being filled is what turns it on.
    return SFleggaSchedeArticoli != QLatin1String("NO") || SFleggaRegistriCantina == QLatin1String("SI") ||
           FleggaRegistriCantina == QLatin1String("SI") || AzzeraMovimentiCantina == QLatin1String("SI") ||
           AzzeraCodiceCambio == QLatin1String("SI") || !AzzeraMovimentiDeposito.isEmpty();
}

QString FileOpzioni()
{
    // The name is joined with no separator, so CartellaWindows has to end with its own.
    return CartellaWindows + QStringLiteral("CANTINA.INI");
}

void LeggiFileIni(OpzioniRegcom& o, const QString& file)
{
    o.FleggaSchedeArticoli = QStringLiteral("SI");
    for (QString* v : {&o.SFleggaSchedeArticoli, &o.SFleggaRegistriCantina, &o.FleggaRegistriCantina,
                       &o.AzzeraMovimentiCantina, &o.AzzeraCodiceCambio, &o.RiStampa})
        *v = QStringLiteral("NO");
    o.AzzeraMovimentiDeposito.clear();
    o.DepLav.clear();
    o.Causale_Raggr.clear();
    o.DepEsclusi.clear();
    o.Lista_Dep_Esclusi.clear();
    o.StampaTuttiDepositi = false;
    o.StampaTotaliCategorie = false;

    const QString sezione = QString::fromLatin1(kSezioneOpzioni);
    // Read once; a file that is there and cannot be read is told, never taken as a missing one.
    const win::ProfileSnapshot profilo(file);
    // An empty error also clears the message that an earlier reading left in o.
    o.illeggibile = profilo.error().isEmpty() ? QString() : CantinaIniIlleggibile(file, profilo.error());
    const auto leggi = [&](const char* chiave) { return profilo.value(sezione, QString::fromLatin1(chiave)); };
    // A value of fixed positions, as the register parameters form writes it ("  2" for deposit 2).
    const auto leggiIntero = [&](const char* chiave) {
        QString v;
        win::getProfileStringWhole(sezione, QString::fromLatin1(chiave), QString(), v, 2048, file);
        return v;
    };
    // A key that is there but blank counts as not set, so its default stands.
    const auto impostato = [](const QString& v) { return !v.trimmed().isEmpty(); };

    try {
        QString v = leggi("FLEGGA_SCHEDEARTICOLI");
        if (impostato(v))
            o.FleggaSchedeArticoli = v.left(2).toUpper();
        v = leggi("SFLEGGASCHEDEARTICOLI");
        if (impostato(v))
            o.SFleggaSchedeArticoli = v.toUpper();
        v = leggi("SFLEGGAREGISTRICANTIN");
        if (impostato(v)) {
            o.SFleggaRegistriCantina = v.left(2).toUpper();
            if (o.SFleggaRegistriCantina == QLatin1String("SI"))
                coda(o, v.mid(2));
        }
        v = leggi("AZZERAMOVIMENTICANTIN");
        if (impostato(v)) {
            o.AzzeraMovimentiCantina = v.left(2).toUpper();
            // Only a causal can follow the "SI" here: "SI245" restricts to 245, while "SI" alone
            // leaves the causal an earlier key has set.
            if (o.AzzeraMovimentiCantina == QLatin1String("SI") && valore(v.mid(2, 3)) != 0)
                o.TrattaRegistriCantina_codCau = v.mid(2, 3).toUpper();
        }
        v = leggiIntero("AZZERAMOVIMENTIDEPOSI");
        if (impostato(v)) {
            // The first three characters are the deposit, blanks included, so "  2000123A245"
            // gives "  2" and the restrictions start at the fourth.
            o.AzzeraMovimentiDeposito = v.left(3);
            if (!o.AzzeraMovimentiDeposito.isEmpty())
                coda(o, v.mid(3));
        }
        v = leggi("AZZERACODICECAMBIOVAL");
        if (impostato(v))
            o.AzzeraCodiceCambio = v.left(2).toUpper();
        v = leggi("DEPOSITODILAVOROORDIN");
        if (impostato(v))
            o.DepLav = v.left(3);
        v = leggi("FLEGGA_REGISTRICANTIN");
        if (impostato(v)) {
            o.FleggaRegistriCantina = v.left(2);
            if (v.left(2).toUpper() == QLatin1String("SI"))
                coda(o, v.mid(2));
        }
        v = leggi("STAMPA_REGISTRICANTIN");
        if (impostato(v))
            o.RiStampa = v.left(2).toUpper();
        v = leggi("RAGGR_MOV_CON_CAUSALE");
        if (impostato(v)) {
            o.Causale_Raggr = v.left(3).toUpper();
            // Zeros in front bring "45" to "045", the three characters of a movement's causal with
            // which it is compared.
            if (!o.Causale_Raggr.isEmpty())
                o.Causale_Raggr = o.Causale_Raggr.rightJustified(3, u'0');
        }
        v = leggi("STAMPA_RIGA2_SU_R_COM");
        if (impostato(v))
            o.Tipo_Riga2_In_Stampa = int16_t(valore(v));

        v = leggi("DEPO_ESCLUSI_SU_R_COM");
        if (impostato(v)) {
            // Half a code rounds to the even neighbour, as the original's division did.
            const int n = int(std::nearbyint(double(v.size()) / 3.0));
            // Eight characters give three codes, the last of two characters; seven give two, and
            // the odd character is dropped.
            for (int i = 1; i <= n; ++i) {
                if (i > 20)
                    throw LetturaInterrotta{};
                const QString codice = v.mid(3 * i - 3, 3);
                o.DepEsclusi << codice;
                o.Lista_Dep_Esclusi += QLatin1Char('-') + codice;
            }
        }
        if (leggi("STAMPA_TUTTI_DEPOSITI").trimmed().toUpper() == QLatin1String("SI"))
            o.StampaTuttiDepositi = true;
        if (leggi("STAMPA_TOTALI_x_CATEG").trimmed().toUpper() == QLatin1String("SI"))
            o.StampaTotaliCategorie = true;

        // The article-card transformation: "SI" is code 0; a blank or a code above 7 turns it off.
        QString& s = o.SFleggaSchedeArticoli;
        if (s != QLatin1String("NO")) {
            if (s == QLatin1String("SI"))
                s = QStringLiteral("0") + s.mid(2);
            else if (s.trimmed().isEmpty() || valore(s.left(1)) > 7)
                s = QStringLiteral("NO");
            if (s != QLatin1String("NO")) {
                // The first character is the flag to look for and the second the one to write:
                // "3SC" turns an S at position 3, counted from 0, into a C.
                o.ValCampo = s.mid(1);
                if (o.ValCampo.trimmed().isEmpty())
                    o.ValCampo = s.left(1) == QLatin1String("7") ? QStringLiteral("1 ") : QStringLiteral("S ");
                // A single character means that the flag found is replaced by a blank.
                if (o.ValCampo.size() == 1)
                    o.ValCampo += QLatin1Char(' ');
                s = s.left(1);
            }
        }
    } catch (const LetturaInterrotta&) {
    }
}

}  // namespace cellarix::velmrtra
