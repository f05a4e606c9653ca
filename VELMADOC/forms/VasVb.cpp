/*
 * Answers the events of the host's document window and keeps the state of the document being
 * entered. A row event first finds the input type through LeggiTipoInput, then sets the columns in
 * colonne_, prepares QtaRiga and PezziRiga and hands the row to SmistaRigaPerTipoInput. The
 * dialogs exchange data through these members and RigaDoc, and the result goes back through the
 * event's text or is written to the row directly. AzzeraTabelleRighe clears the row state between
 * documents, while the opened files last until the closing event.
 */
#include "VELMADOC/forms/VasVb.h"

#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/host/Librerie.h"
#include "shared/records/Records.h"
#include "vuoti/Servizi.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace cellarix::velmadoc {

using servizivuoti::OpzioniCantina;
namespace file = host::file;

namespace {

// The character at a 0-based offset of a record image ("\0" past its end).
QChar carattere(const QByteArray& immagine, int offset)
{
    return offset < immagine.size() ? QChar::fromLatin1(immagine.at(offset)) : QChar();
}

// Anything but a digit counts as 0, so a blank or missing option character reads as "off".
int valore(QChar c)
{
    return c.isDigit() ? c.digitValue() : 0;
}

}  // namespace

VasVb::VasVb(QWidget* parent) : QWidget(parent)
{
    setObjectName(kTitolo);
    setWindowTitle(kTitolo);
    Vasocx321 = new control::Vasocx32(this);
    Vasocx321->setObjectName(QStringLiteral("Vasocx321"));
    Vasocx321->impostazioni = {QStringLiteral("[vastro 2004]"), QStringLiteral("VELMADOC"),
                               QStringLiteral("Documenti di magazzino"), QStringLiteral("C:\\CELLARIX\\VELMADOC.EXE")};
    ok_vuo = new QPushButton(QStringLiteral("Vuoti"), this);
    ok_vuo->setObjectName(QStringLiteral("ok_vuo"));
    // Stays hidden until Form_Load finds the handling of empties active.
    ok_vuo->setVisible(false);
    h_ = hWnd(this);

    using C = control::Vasocx32;
    connect(Vasocx321, &C::EventoApertura9, this, &VasVb::EventoApertura9);
    connect(Vasocx321, &C::EventoChiusura10, this, &VasVb::EventoChiusura10);
    connect(Vasocx321, &C::EventoDocumento12, this, &VasVb::EventoDocumento12);
    connect(Vasocx321, &C::EventoDocumento13, this, &VasVb::EventoDocumento13);
    connect(Vasocx321, &C::EventoDocumento14, this, &VasVb::EventoDocumento14);
    connect(Vasocx321, &C::EventoRiga16, this, &VasVb::EventoRiga16);
    connect(Vasocx321, &C::EventoRiga17, this, [this](control::Hwnd, int16_t riga, const QString&) { RigaEliminata(riga); });
    connect(Vasocx321, &C::EventoRiga24, this, [this](control::Hwnd, int16_t riga, const QString&) { RigaEliminata(riga); });
    // The sender's own string is passed on, so changes made in VariazioneRiga return to it.
    connect(Vasocx321, &C::EventoRiga18, this,
            [this](control::Hwnd f, int16_t riga, QString* testo) { VariazioneRiga(f, riga, *testo, true); });
    connect(Vasocx321, &C::EventoRiga22, this, &VasVb::EventoRiga22);
    // This event's text is read-only: a copy is worked on, and the false flag makes VariazioneRiga
    // write the row itself.
    connect(Vasocx321, &C::EventoRiga23, this, [this](control::Hwnd f, int16_t riga, const QString& testo) {
        QString t = testo;
        VariazioneRiga(f, riga, t, false);
    });
    connect(Vasocx321, &C::EventoRiga25, this, &VasVb::EventoRiga25);
    connect(ok_vuo, &QPushButton::clicked, this, &VasVb::ok_vuo_Click);
}

// The order matters: configuration is read before the libraries start, and the libraries before
// any file is opened. An early return leaves caricato_ unset, and fileAperti_ is set only once the
// required files are open.
void VasVb::Form_Load()
{
    if (const QScreen* schermo = QGuiApplication::primaryScreen())
        move(schermo->geometry().center() - rect().center());
    // The same string carries either a path or an error text, which isConfigError tells apart.
    const QString percorso = PercorsoDbVuoti();
    if (isConfigError(percorso)) {
        ui::messageBox(percorso, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    QString illeggibile;
    PosizionePezziRiga2 = servizivuoti::LeggiOpzioniCantina(illeggibile);
    // No document row is laid out on the default options when they could not be read.
    if (!illeggibile.isEmpty()) {
        ui::messageBox(illeggibile, windowTitle(), ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    // Amounts are money: two decimals from the first dialog on.
    servizivuoti::NDecValori = 2;
    LeggiParRegVin();
    InizializzaLibrerie(h_);

    // The results of these openings are not tested. ANGART is opened here in mode 0 and again
    // below in mode 2, which is why EventoChiusura10 closes it twice.
    for (int16_t f : {file::TFATTU, file::ORDINI, file::ANGART, file::LISTINI, file::TBOLLE})
        host::AperturaFile(h_, f, 0);
    struct Apertura {
        int16_t file, modo;
        const char* messaggio;
    };
    static const Apertura aperture[] = {
        {file::TABAZI, 0, "Impossibile aprire il file TABAZI di Vastro. Impossibile continuare."},
        {file::TABCOM, 2, "Impossibile aprire il file TABCOM di Vastro. Impossibile continuare."},
        {file::ANGART, 2, "Impossibile aprire il file ANGART DI Vastro. Impossibile continuare."},
        {file::MOVMAG, 2, "Impossibile aprire il file MOVMAG di Vastro. Impossibile continuare."},
        {file::ANAGRA, 0, "Impossibile aprire il file anagrafiche di VASTRO. Impossibile continuare."},
        // The customers' contract prices have no message of their own: named as the others are.
        {file::CONTRATTI, 2, "Impossibile aprire il file dei contratti di Vastro. Impossibile continuare."},
    };
    for (const Apertura& a : aperture) {
        // A negative result means failure; the libraries are then shut down and loading stops.
        if (host::AperturaFile(h_, a.file, a.modo) < 0) {
            ui::beep();
            ui::messageBox(MessaggioAperturaFallita(QString::fromUtf8(a.messaggio)), QStringLiteral("ERRORE"));
            TerminaLibrerie(h_);
            return;
        }
    }
    fileAperti_ = true;

    int16_t posizione = 0;
    ParametriPVN = servizivuoti::LeggiParametriPVN(h_, posizione);
    GestioneVuotiAttiva = static_cast<int16_t>(valore(ParametriPVN.isEmpty() ? QChar() : ParametriPVN[0]));
    // The option can raise 0 to 1 but leaves other values alone.
    if (OpzioniCantina.AttivaGestioneVuoti == QLatin1String("SI") && GestioneVuotiAttiva == 0)
        GestioneVuotiAttiva = 1;
    if (GestioneVuotiAttiva == 1)
        ok_vuo->setVisible(true);
    PosizionePezziRiga2 = std::clamp<int16_t>(PosizionePezziRiga2, 1, 17);
    if (GestioneVuotiAttiva == 1)
        ApriFilesVuoti();
    if (GestioneVuotiAttiva == 1) {
        // Brings the heading to exactly 30 characters with NULs turned to blanks; if nothing is
        // left, the fixed title is used.
        IntestazioneVuoti1 = (LeggiParametriAZ7() + QString(30, u' ')).left(30).replace(QChar(0), u' ');
        if (IntestazioneVuoti1.trimmed().isEmpty())
            IntestazioneVuoti1 = QStringLiteral("*******RIEPILOGO  VUOTI*******");
        IntestazioneVuoti2 = QStringLiteral("S.Prec.|Conseg|Resi  |S.Attu.|");
        show();
    }
    caricato_ = true;
}

// UltimaRiga at -1 stands for a document without rows. VuotiCalcolati is lost here too, so whoever
// needs it must read it first.
void VasVb::AzzeraTabelleRighe()
{
    RigheDati.fill({});
    UltimaRiga = -1;
    StatoDocumento = 0;
    RigaInVariazione = 0;
    RigaCorrente = 0;
    VuotiCalcolati = 0;
    AzzeraVuoti();
}

void VasVb::EventoApertura9(control::Hwnd finestra)
{
    AzzeraTabelleRighe();
    control::SetFocus(finestra);
}

// The flag is cleared before the files are closed, so a second closing event does not close them
// again. ChiudiFilesVuoti runs in either case.
void VasVb::EventoChiusura10(control::Hwnd finestra)
{
    if (fileAperti_) {
        fileAperti_ = false;
        for (int16_t f : {file::ANAGRA, file::MOVMAG, file::TFATTU, file::ORDINI, file::TABAZI, file::TABCOM,
                          file::ANGART, file::CONTRATTI, file::LISTINI, file::ANGART, file::TBOLLE})
            host::ChiusuraFile(h_, f);
        TerminaLibrerie(h_);
    }
    ChiudiFilesVuoti();
    control::SetFocus(finestra);
    close();
}

void VasVb::EventoDocumento12(int16_t numero, const QString& testo)
{
    FunzioneDocumento = numero;
    ChiaveDocumento = testo;
    RigheImpegniLette = 0;
    IdCampoCliente = 0;
    AzzeraTabelleRighe();
    // Must follow AzzeraTabelleRighe, which sets the state to 0.
    StatoDocumento = 2;
    documentoDeciso_ = false;
}

// The empties are saved before the tables are cleared, because clearing resets VuotiCalcolati and
// the totals. Saving needs a finished calculation and input type 0, 1 or 7.
void VasVb::EventoDocumento14(int16_t, const QString&)
{
    if ((TipoInput < 2 || TipoInput == 7) && VuotiCalcolati == 1)
        aggiorna_db_vuoti();
    AzzeraTabelleRighe();
    control::SetFocus(FinestraDocumento);
}

// Ends the document as EventoDocumento14 does, with a warning first if the option asks for it and
// empties were never calculated. The warning does not stop the closing.
void VasVb::EventoDocumento13(int16_t numero, const QString& testo)
{
    if (OpzioniCantina.SegnalaVuotiSuChiusura == QLatin1String("SI") && VuotiCalcolati == 0 &&
        GestioneVuotiAttiva == 1 && TipoDocumento != 3 && (TipoInput < 2 || TipoInput == 7))
        ui::messageBox(QStringLiteral("Attenzione!. Il documento non è stato chiuso con <IL CALCOLO DEI VUOTI>.Se si è "
                                      "trattato di una svista si consiglia di annullarlo e di inserirlo di nuovo."),
                       windowTitle(), ui::Buttons::OK, ui::Icon::Information);
    EventoDocumento14(numero, testo);
}

// Relies on colonne_ for the current document type, so PuntaRigaDati must have run. Trimming lets
// short codes such as "-C" be compared directly.
QString VasVb::codiceRiga(const QString& testo) const
{
    return colonne(testo, colonne_.PuntArt, 13).trimmed();
}

// Closes the gap left by a deleted row. With rows 0 to 4 filled and row 2 deleted, 3 and 4 move to
// 2 and 3, slot 4 is cleared and UltimaRiga ends at 3. Deleting the sole row 0 brings it back to
// -1.
void VasVb::RigaEliminata(int16_t riga)
{
    if (riga < 0)
        return;
    RigaCorrente = UltimaRiga = riga;
    TipoInput = LeggiTipoInput();
    static const QList<int16_t> accettati = {0, 1, 2, 3, 4, 7, 9};
    if (!accettati.contains(TipoInput)) {
        ui::beep();
        return;
    }
    // Input types 2, 3, 4 and 9 do not shift the table.
    if (TipoInput != 0 && TipoInput != 1 && TipoInput != 7)
        return;
    for (int i = riga + 1; i <= 100; ++i) {
        // Tested before the slot is moved, so UltimaRiga records the last filled position as it
        // was before the shift.
        if (!RigheDati[i][1].trimmed().isEmpty())
            UltimaRiga = static_cast<int16_t>(i);
        RigheDati[i - 1] = RigheDati[i];
    }
    if (UltimaRiga >= 0 && UltimaRiga <= 100)
        RigheDati[UltimaRiga] = {};
    QtaRiga.clear();
    PezziRiga = TipoInput == 0 ? QStringLiteral("1") : QString();
    --UltimaRiga;
}

// Common start of the new-row events; false tells the caller to leave the row alone. FinestraRiga
// is set first because LeggiTipoInput looks for the document window from it, and the columns come
// after because that call also settles TipoDocumento.
bool VasVb::InizioNuovaRiga(control::Hwnd finestra, int16_t riga, const QString& testo)
{
    if (riga < 0)
        return false;
    FinestraRiga = finestra;
    RigaInVariazione = 0;
    TipoInput = LeggiTipoInput();
    static const QList<int16_t> accettati = {0, 1, 2, 3, 4, 5, 7, 9};
    if (!accettati.contains(TipoInput)) {
        ui::beep();
        return false;
    }
    DecidiNuovoOVariato();
    if (FunzioneDocumento == 23)
        LeggiRigheDocumento();
    RigaCorrente = riga;
    PuntaRigaDati(TipoDocumento, colonne_);
    return true;
}

// Prepares the quantities offered by the dialog. Input type 1 keeps the row's quantity and no
// packages; types 0 and 5 take the pieces from the article, with 1 for an unknown article or one
// whose package count is 0.
void VasVb::QuantitaNuovaRiga(bool soloColli)
{
    const QString codice = codiceRiga(RigaDoc);
    PezziRiga.clear();
    QtaRiga = colonne(RigaDoc, colonne_.PuntQta, colonne_.NcarQta).trimmed();
    if (TipoInput != 0 && TipoInput != 5)
        return;
    PezziRiga = QStringLiteral("1");
    if (ExistArticolo(codice)) {
        rec::Record a(rec::RecAngart::type, articolo_);
        ValoreUnitarioArticolo = a.get(rec::RecAngart::PesoNetto);
        const int pezzi = a.get(rec::RecAngart::PezziConfezione);
        PezziRiga = QString::number(pezzi == 0 ? 1 : pezzi);
    }
    if (QtaRiga.isEmpty())
        QtaRiga = QStringLiteral("0");
    const double q = QString(QtaRiga).replace(u',', u'.').toDouble();
    // With soloColli a quantity above 1 is enough to adjust the packages: 24 is passed to
    // RegolaColli, 1 is cleared. Otherwise the last character kept in ParametriPVN decides. A
    // cleared quantity is offered as blank.
    if (soloColli ? q > 1 : ParametriPVN.trimmed().toInt() == 1)
        RegolaColli(q, QtaRiga, PezziRiga);
    else
        QtaRiga.clear();
}

// The incoming text cannot be changed, so the dialog works on a copy, and the row is then read
// from the control and rewritten there.
void VasVb::EventoRiga22(control::Hwnd finestra, int16_t riga, const QString& testo)
{
    if (!InizioNuovaRiga(finestra, riga, testo))
        return;
    RigaDoc = testo;
    const QString codice = codiceRiga(testo);
    const bool articolo = codice != QLatin1String("-C") && codice != QLatin1String("-D");
    if (articolo && (TipoInput == 0 || TipoInput == 1 || TipoInput == 5)) {
        ArticoloVuoto = CercaInListaVuoti(codice) == 0 ? 1 : 0;
        QuantitaNuovaRiga(true);
    }
    QString t = testo;
    SmistaRigaPerTipoInput(t, codice);
    QString corpo = Vasocx321->LeggiRiga(riga);
    CreaRigaCorpoXp(corpo, t, riga);
}

void VasVb::EventoRiga16(control::Hwnd finestra, int16_t riga, QString* testo)
{
    if (!InizioNuovaRiga(finestra, riga, *testo))
        return;
    RigaDoc = *testo;
    // Outside document types 4 and 5 a dot in this column lets the row through without a dialog.
    // The dot is blanked on the way; columns count from 1, string positions from 0, hence the - 1.
    if (TipoDocumento != 4 && TipoDocumento != 5 && colonne(*testo, colonne_.PuntFineR2, 1) == QLatin1String(".")) {
        (*testo)[colonne_.PuntFineR2 - 1] = u' ';
        return;
    }
    const QString codice = codiceRiga(*testo);
    const bool articolo = codice != QLatin1String("-C") && codice != QLatin1String("-D");
    // Type 7 needs to know whether the article is an empty, but gets no prepared quantity.
    if (articolo && (TipoInput == 0 || TipoInput == 1 || TipoInput == 5 || TipoInput == 7))
        ArticoloVuoto = CercaInListaVuoti(codice) == 0 ? 1 : 0;
    if (articolo && (TipoInput == 0 || TipoInput == 1 || TipoInput == 5))
        QuantitaNuovaRiga(false);
    SmistaRigaPerTipoInput(*testo, codice);
}

void VasVb::QuantitaVariazione(const QString& testo)
{
    const QString codice = codiceRiga(testo);
    const QString qta = colonne(testo, colonne_.PuntQta, colonne_.NcarQta).trimmed();
    const QString colli = colonne(testo, colonne_.PuntCol, 3).trimmed();
    switch (TipoInput) {
    case 1:
        QtaRiga = FormaPuntoDecimale(qta);
        PezziRiga = colli;
        ArticoloVuoto = CercaInListaVuoti(codice) == 0 ? 1 : 0;
        break;
    case 2: case 3: case 4: QtaRiga = qta; break;
    case 7:
        QtaRiga = OpzioniCantina.VuotiUgualeAiColli == QLatin1String("SI") ? colli : qta;
        break;
    case 0: case 5: {
        // An article listed as an empty has no packages to split: its full quantity is taken, with
        // one piece each.
        if (CercaInListaVuoti(codice) == 0) {
            ArticoloVuoto = 1;
            QtaRiga = qta;
            PezziRiga = QStringLiteral("1");
            break;
        }
        const int c = colonne_.InizioR2 + PosizionePezziRiga2 - 1;
        if (TipoDocumento == 4 || TipoDocumento == 5) {
            PezziRiga = colonne(testo, c + 11, 3).trimmed();
            if (PezziRiga.toInt() == 0)
                PezziRiga = QStringLiteral("1");
            RegolaColli(QString(qta).replace(u',', u'.').toDouble(), QtaRiga, PezziRiga);
        } else {
            QtaRiga = colonne(testo, c, 9).trimmed();
            if (QtaRiga.isEmpty())
                QtaRiga = QStringLiteral("0");
            QtaRiga = FormaPuntoDecimale(QtaRiga);
            PezziRiga = colonne(testo, c + 11, 3).trimmed();
        }
        // Comes last so that the article's package setting can replace what was read from the row.
        PezziDaArticolo(codice, qta);
        break;
    }
    default: break;
    }
}

// Serves both change events. Confirmed, the new text returns through testo; otherwise the row is
// also written to the control. Input type 5 is accepted only when confirmed.
void VasVb::VariazioneRiga(control::Hwnd finestra, int16_t riga, QString& testo, bool confermata)
{
    if (riga < 0)
        return;
    FinestraRiga = finestra;
    RigaInVariazione = 1;
    TipoInput = LeggiTipoInput();
    if (FunzioneDocumento == 23)
        LeggiRigheDocumento();
    RigaCorrente = riga;
    static const QList<int16_t> confermati = {0, 1, 2, 3, 4, 5, 7, 9};
    static const QList<int16_t> variati = {0, 1, 2, 3, 4, 7, 9};
    if (!(confermata ? confermati : variati).contains(TipoInput)) {
        ui::beep();
        return;
    }
    PuntaRigaDati(TipoDocumento, colonne_);
    const QString codice = codiceRiga(testo);
    // Starting values that stand for the rows coded -C, -D and -F, which skip the reading of
    // quantities.
    ArticoloVuoto = 0;
    PezziRiga = QStringLiteral("1");
    QtaRiga = QStringLiteral("1");
    if (codice != QLatin1String("-C") && codice != QLatin1String("-D") && codice != QLatin1String("-F"))
        QuantitaVariazione(testo);
    SmistaRigaPerTipoInput(testo, codice);
    if (!confermata) {
        QString corpo = Vasocx321->LeggiRiga(riga);
        CreaRigaCorpoXp(corpo, testo, riga);
    }
}

// Works on rows of input type 7 alone, except that function 23 reads the document's rows and stops
// there. The row is treated as a change for the length of the call, then the earlier
// RigaInVariazione is put back.
void VasVb::EventoRiga25(control::Hwnd finestra, int16_t riga, const QString& testo)
{
    FinestraRiga = finestra;
    TipoInput = LeggiTipoInput();
    if (FunzioneDocumento == 23) {
        LeggiRigheDocumento();
        return;
    }
    if (TipoInput != 7)
        return;
    const int16_t prima = RigaInVariazione;
    RigaInVariazione = 1;
    RigaCorrente = riga;
    // UltimaRiga can only grow here, so an event for an earlier row does not shorten the table.
    UltimaRiga = std::max(UltimaRiga, riga);
    PuntaRigaDati(TipoDocumento, colonne_);
    QString t = testo;
    SmistaRigaPerTipoInput(t, codiceRiga(testo));
    RigaInVariazione = prima;
}

// Finds the row's input type by reading the causale from the document window and looking it up in
// TABCOM. It also updates TipoDocumento, RigheStacco and ParametriPVN, so callers must run it
// before using them. A causale that is not found gives 0 and leaves TipoDocumento as it was.
int16_t VasVb::LeggiTipoInput()
{
    FinestraDocumento = control::GetParent(FinestraRiga);
    if (IdCampoCausale == 0)
        IdCampoCausale = 192;
    int16_t risultato = 0;
    bool trovata = false;
    rec::Record caum(rec::RecCaum::type);
    // The control is tried as 192, then 202, then 214. The one that answers is remembered, so the
    // next search starts from it and does not go back to earlier ones.
    while (true) {
        char buffer[30] = {};
        const long n = control::SendMessageA(control::GetDlgItem(FinestraDocumento, IdCampoCausale),
                                             control::WM_GETTEXT, 30, buffer);
        const QString causale = cp1252::decode(QByteArrayView(buffer, n));
        // The record is rebuilt for each attempt, so the key holds nothing from a failed read.
        caum = rec::Record(rec::RecCaum::type);
        caum.set(rec::RecCaum::InizioRec, QStringLiteral(" "));
        caum.set(rec::RecCaum::CodTabella, QStringLiteral("CM "));
        caum.set(rec::RecCaum::CodCaum, causale);
        caum.set(rec::RecCaum::CodiceTabResto, QString());
        host::LetturaEqRec32(h_, file::TABCOM, 1, caum.image(), 0);
        if (host::SpGetErcode() == host::ErcodeFatto) {
            trovata = true;
            break;
        }
        if (IdCampoCausale == 192)
            IdCampoCausale = 202;
        else if (IdCampoCausale == 202)
            IdCampoCausale = 214;
        else
            break;
    }
    if (trovata) {
        const QByteArray& im = caum.image();
        const QChar tipo = carattere(im, 51);
        risultato = static_cast<int16_t>(valore(tipo));
        // The default applies to a blank or absent type; an explicit "0" stays 0.
        if ((tipo == u' ' || tipo == QChar()) && !OpzioniCantina.TipoInputDiDefault.trimmed().isEmpty())
            risultato = static_cast<int16_t>(OpzioniCantina.TipoInputDiDefault.trimmed().toInt());
        ClassificaDocumento(IdCampoCausale, carattere(im, 38), carattere(im, 42), carattere(im, 93), TipoDocumento,
                            PosizioneTipo);
    }
    // Decided once and then kept while RigheStacco has a value. Only controls 192 and 214 admit
    // empties; with another one their handling is switched off.
    if (RigheStacco.isEmpty()) {
        if (IdCampoCausale != 192 && IdCampoCausale != 214) {
            GestioneVuotiAttiva = 0;
        } else {
            if (TipoDocumento == 1 || TipoDocumento == 2 || TipoDocumento == 5) {
                RigheStacco = OpzioniCantina.RigheStaccoVuotiXFatt;
                if (RigheStacco.startsWith(u'C'))
                    RigheStacco[0] = u'D';
            } else if (TipoDocumento == 0 || TipoDocumento == 3 || TipoDocumento == 4) {
                RigheStacco = OpzioniCantina.RigheStaccoVuotiXBoll;
            }
            RigheStacco = CorreggiRigheStacco(RigheStacco);
        }
    }
    // Replaces the longer text read in Form_Load with one character, the one QuantitaNuovaRiga
    // compares with 1.
    ParametriPVN = servizivuoti::LeggiParametriPVN(h_, PosizioneTipo).right(1);
    if (isVisible() && risultato != 7)
        hide();
    return risultato;
}

// articolo_ is overwritten even when the search fails, so its fields may be used only after true
// and before the next call.
bool VasVb::ExistArticolo(const QString& codice)
{
    rec::Record a(rec::RecAngart::type);
    a.set(rec::RecAngart::InizioRec, QStringLiteral(" "));
    a.set(rec::RecAngart::CodArt, codice);
    host::LetturaEqRec32(h_, file::ANGART, 1, a.image(), 0);
    articolo_ = a.image();
    return host::SpGetErcode() == host::ErcodeFatto;
}

// Returns 0 for an article listed as an empty and -1 otherwise, so callers test for 0. A database
// error is reported and then counts as not listed, which lets the entry go on.
int16_t VasVb::CercaInListaVuoti(const QString& codice)
{
    if (GestioneVuotiAttiva != 1 || !dbVuoti_)
        return -1;
    try {
        return EUnVuoto(*dbVuoti_, codice) ? 0 : -1;
    } catch (const db::DbError& e) {
        ArchivioVuotiIllegibile(e);
        return -1;
    }
}

// A failed read returns no text, and Form_Load then falls back on its own heading.
QString VasVb::LeggiParametriAZ7()
{
    rec::Record r(rec::RecAzienda_AZ7::type);
    r.set(rec::RecAzienda_AZ7::InizioRec, QStringLiteral(" "));
    r.set(rec::RecAzienda_AZ7::CodTabella, QStringLiteral("AZ7"));
    r.set(rec::RecAzienda_AZ7::CodiceTab, QString());
    host::LetturaEqRec32(h_, file::TABAZI, 1, r.image(), 0);
    if (host::SpGetErcode() != host::ErcodeFatto)
        return QString();
    return cp1252::decode(QByteArrayView(r.image()).sliced(54, 25));
}

// RigaDoc is the exchange area: it is loaded before the dialog, which rewrites it, and copied back
// afterwards. Rows coded -C, -D or -F and input type 9 open no dialog but still pass through
// DopoSmistamento.
void VasVb::SmistaRigaPerTipoInput(QString& testo, const QString& codice)
{
    RigaDoc = testo;
    ImportoPremi = 0;
    const bool rigaPropria =
        codice == QLatin1String("-C") || codice == QLatin1String("-D") || codice == QLatin1String("-F");
    if (!rigaPropria && TipoInput != 9)
        DialogoRiga();
    testo = RigaDoc;
    DopoSmistamento();
}

// The control is moved to the row before the write, and the text written is RigaDoc_, not
// RigaCorpo.
void VasVb::CreaRigaCorpoXp(QString& RigaCorpo, QString& RigaDoc_, int16_t riga)
{
    RiscriviRiga(RigaCorpo, RigaDoc_, TipoDocumento);
    Vasocx321->PosizionaRiga(riga);
    Vasocx321->ScriviRiga(RigaDoc_, riga);
}

// A package article whose pieces do not go on line 2 takes the typed quantity and the package's pieces; the
// pieces are never left 0.
void VasVb::PezziDaArticolo(const QString& codice, const QString& quantita)
{
    // For an unknown article the quantity and pieces stay as they were read from the row.
    if (!ExistArticolo(codice))
        return;
    rec::Record a(rec::RecAngart::type, articolo_);
    const int pezzi = a.get(rec::RecAngart::PezziConfezione);
    if (a.get(rec::RecAngart::ArtConfezione) == QLatin1String("1") &&
        OpzioniCantina.PezziSuRiga2SeArtConf == QLatin1String("NO")) {
        QtaRiga = quantita;
        PezziRiga = QString::number(pezzi);
    }
    ValoreUnitarioArticolo = a.get(rec::RecAngart::PesoNetto);
    // Fallbacks in order: missing pieces count as 0, 0 takes the article's package count, and a
    // count of 0 ends as 1. With 12 per package an empty field becomes "12".
    if (PezziRiga.isEmpty())
        PezziRiga = QStringLiteral("0");
    if (PezziRiga.toInt() == 0)
        PezziRiga = QString::number(pezzi);
    if (PezziRiga.toInt() == 0)
        PezziRiga = QStringLiteral("1");
}

}  // namespace cellarix::velmadoc
