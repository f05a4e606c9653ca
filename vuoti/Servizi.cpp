/*
 * Gathers the options, host parameters and number handling that the empties programs share. The
 * options go from the file through leggiRighe into the program-wide OpzioniCantina, where a later
 * reading overwrites them. The host parameters are fetched by filling a record's key, reading into
 * the same image and checking the error code before a field is used. The number procedures keep no
 * state of their own, but the short form of Arrotonda depends on NDecValori, which has to be set
 * first.
 */
#include "vuoti/Servizi.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "regparams/CantinaIni.h"
#include "shared/records/Records.h"
#include "platform/win/Windows.h"
#include "shared/text/VbText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

#include <cmath>
#include <stdexcept>

namespace cellarix::servizivuoti {

ValoriOpzioniCantina OpzioniCantina;
// Until a program sets it, the one-argument Arrotonda rounds to whole numbers.
int16_t NDecValori = 0;

namespace {

// A number too large for Val counts as 0; other exceptions pass through to the caller.
double valore(QStringView testo)
{
    try {
        return vb::Val(testo);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// The range is checked before the cast because converting a double outside int16_t is undefined.
// 40000 gives 0, and 2.7 gives 2.
int16_t intero(QStringView testo)
{
    const double v = valore(testo);
    return v >= -32768 && v <= 32767 ? int16_t(v) : int16_t(0);
}

// The defaults are laid down before the lines are looked up, so these options do not carry over
// from an earlier reading. The ones not reset here, such as AttivaGestioneVuoti, do.
void leggiRighe(const cellarix::OpzioniCantina& file, ValoriOpzioniCantina& o)
{
    o.PosizionePezziRiga2 = 1;
    o.SeparatorePezzi = QStringLiteral(" x");
    o.StampaTotLitriSuRiga2 = QStringLiteral("NO");
    o.PezziSuRiga2SeArtConf = QStringLiteral("SI");
    o.TuttiIVuotiSuCorpoDoc = QStringLiteral("NO");
    o.PrezzoUnitarioSuRiga1 = QStringLiteral("NO");
    o.CodiceListinoPremi = QStringLiteral("97");
    o.TipoDiInstallazione = 0;
    o.CodIvaXNoAddCauz.clear();

    // Leaves dove untouched when the key is absent, which is how a default or an earlier value
    // survives.
    const auto maiuscolo = [&](const char* chiave, int larghezza, QString& dove) {
        if (file.Presente(QString::fromLatin1(chiave)))
            dove = file.Valore(QString::fromLatin1(chiave), larghezza).toUpper();
    };
    const QString chiavePezzi = QStringLiteral("POSIZIONEPEZZISURIGA2");
    if (file.Presente(chiavePezzi)) {
        o.PosizionePezziRiga2 = intero(file.Valore(chiavePezzi, 2));
        const QString separatore = file.Valore(chiavePezzi, -1).mid(2, 2);
        // The blank in front and the cut to two characters turn a lone "-" into " -", while a
        // separator of two characters passes unchanged.
        o.SeparatorePezzi = separatore.isEmpty() ? QStringLiteral(" x") : (u' ' + separatore).right(2);
    }
    maiuscolo("STAMPATOTLITRISURIGA2", 2, o.StampaTotLitriSuRiga2);
    if (file.Presente(QStringLiteral("RIGHESTACCOVUOTIXBOLL")))
        o.RigheStaccoVuotiXBoll = file.Valore(QStringLiteral("RIGHESTACCOVUOTIXBOLL"), 6).toUpper().trimmed();
    if (file.Presente(QStringLiteral("RIGHESTACCOVUOTIXFATT")))
        o.RigheStaccoVuotiXFatt = file.Valore(QStringLiteral("RIGHESTACCOVUOTIXFATT"), 6).toUpper().trimmed();
    maiuscolo("PEZZISURIGA2SEARTCONF", 2, o.PezziSuRiga2SeArtConf);
    maiuscolo("TUTTIIVUOTISUCORPODOC", 2, o.TuttiIVuotiSuCorpoDoc);
    maiuscolo("PREZZOUNITARIOSURIGA1", 2, o.PrezzoUnitarioSuRiga1);
    maiuscolo("DISATTIVA_CODICEVUOTO", 2, o.DisattivaCodiceVuoto);
    maiuscolo("SEGNALAVUOTISUCHIUSUR", 2, o.SegnalaVuotiSuChiusura);
    maiuscolo("CODICE_LISTINO_PREMI", 2, o.CodiceListinoPremi);
    if (file.Presente(QStringLiteral("TIPO_DI_INSTALLAZIONE")))
        o.TipoDiInstallazione = intero(file.Valore(QStringLiteral("TIPO_DI_INSTALLAZIONE"), 1));
    if (file.Presente(QStringLiteral("TIPO_INPUT_DI_DEFAULT")))
        o.TipoInputDiDefault = file.Valore(QStringLiteral("TIPO_INPUT_DI_DEFAULT"), 1);
    maiuscolo("ATTIVA_GESTIONE_VUOTI", 2, o.AttivaGestioneVuoti);
    maiuscolo("VUOTI_UGUALE_AI_COLLI", 2, o.VuotiUgualeAiColli);
    maiuscolo("RIEPILOGO_SU_RIGA_DUE", 2, o.RiepilogoSuRigaDue);
    if (file.Presente(QStringLiteral("COD_IVA_X_NO_ADD_CAUZ")))
        o.CodIvaXNoAddCauz = file.Valore(QStringLiteral("COD_IVA_X_NO_ADD_CAUZ"), 2);
}

}  // namespace

QString PercorsoApp()
{
    return QCoreApplication::applicationDirPath() + u'\\';
}

void FiguraPulsante(QAbstractButton* pulsante, const QString& file)
{
    pulsante->setProperty("immagine", file);
    const QString percorso = win::resolvePath(PercorsoApp() + file);
    if (QFileInfo::exists(percorso))
        pulsante->setIcon(QIcon(percorso));
    else if (file.startsWith(QLatin1String("ripr_"), Qt::CaseInsensitive))
        // Without its bitmaps the restore shows the style's own picture, greyed when disabled.
        pulsante->setIcon(pulsante->style()->standardIcon(QStyle::SP_BrowserReload));
}

int16_t LeggiOpzioniCantina(QString& illeggibile)
{
    const QString percorso = PercorsoCantinaIni();
    // The variable OpzioniCantina of this namespace hides the type of the same name, so the type
    // has to be written with its full qualification.
    std::optional<cellarix::OpzioniCantina> file = cellarix::OpzioniCantina::Leggi(percorso, illeggibile);
    // Only a missing file gets the default text: a pipe opened for writing would wait for ever.
    if (!file && illeggibile.isEmpty() && ScriviCantinaIniPredefinito())
        file = cellarix::OpzioniCantina::Leggi(percorso, illeggibile);
    // Runs even when no reading succeeded, so the defaults are laid down in any case.
    leggiRighe(file ? *file : cellarix::OpzioniCantina(), OpzioniCantina);
    return OpzioniCantina.PosizionePezziRiga2;
}

QString LeggiParametriPVN(qintptr h, int16_t& posizione)
{
    using namespace rec::RecParDocumenti;
    // Done before the read, so the caller's variable is changed even when the record is not found.
    if (posizione == 0)
        posizione = 2;
    rec::Record r(type);
    r.set(CodTabella, u"PVN");
    host::LetturaEqRec32(h, host::file::TABAZI, 1, r.image(), 0);
    if (host::SpGetErcode() != 0)
        return QStringLiteral("100");
    const QString tipi = r.get(TabellaTipi, 3);
    // Str puts a blank before a non-negative number, hence the trims. Flag 1, parameter 4, types
    // "ABCD" and posizione 2 give "14B"; a posizione below 1 or past the end adds nothing.
    return vb::Str(valore(r.get(GestioneVuoti))).trimmed() + vb::Str(valore(r.get(ParametroPVN))).trimmed() +
           (posizione >= 1 ? tipi.mid(posizione - 1, 1) : QString());
}

// Returns the decimals as text and leaves NDecValori alone.
QString LeggiParametriPCG(qintptr h)
{
    using namespace rec::RecParPCG;
    rec::Record r(type);
    r.set(CodTabella, u"PCG");
    host::LetturaEqRec32(h, host::file::TABAZI, 1, r.image(), 0);
    if (host::SpGetErcode() != 0)
        return QStringLiteral("0");
    return r.get(DecimaliValori);
}

// Counts on the text rather than by arithmetic: 0.125 is written ".125", four characters with the
// point at index 0, so 3.
int16_t ContaDecimali(double valore)
{
    const QString testo = vb::Str(valore).trimmed();
    const qsizetype punto = testo.indexOf(u'.');
    return punto < 0 ? int16_t(0) : int16_t(testo.size() - punto - 1);
}

QString FormattaNumero(double valore)
{
    const int d = std::min<int>(ContaDecimali(valore), 6);
    // The two parts make seven places together. One decimal gives "####0.0"; six give ".000000",
    // with no digit before the comma, so 0.1234567 comes out as ",123457".
    const QString schema = d == 0 ? QStringLiteral("######0")
                                  : QStringLiteral("######0").right(6 - d) + QStringLiteral(".000000").left(d + 1);
    return vb::Format(valore, schema);
}

double Arrotonda(double valore, int decimali)
{
    if (!std::isfinite(valore))
        return valore;
    const double scala = std::pow(10.0, decimali);
    // The product of a value typed with d decimals can fall a hair short of its half (1.005 × 100 is
    // 100.4999...): a relative nudge far below any decimal the suite keeps puts it back.
    const double x = std::fabs(valore) * scala;
    const double arrotondato = std::floor(x * (1.0 + 1e-13) + 0.5);
    // The sign was taken off for the rounding and returns here, so -2.5 becomes -3. A zero result
    // is returned without it, so -0.001 at two decimals does not become a negative zero.
    return arrotondato == 0 ? 0.0 : std::copysign(arrotondato / scala, valore);
}

double Arrotonda(double valore)
{
    return Arrotonda(valore, NDecValori);
}

QString fn(int32_t valore)
{
    return QString::number(valore).rightJustified(7, u' ');
}

}  // namespace cellarix::servizivuoti
