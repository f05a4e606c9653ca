// Layout 07: the consortium's file of delivery notes read line by line and turned into the host's
// import files of headers and rows.
#include "VELMEXPO/Esporta.h"

#include "VELMEXPO/Formati.h"
#include "VELMEXPO/Record.h"
#include "platform/host/FileHost.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/Ui.h"
#include "platform/win/FileLetto.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/forms/ErroreSub.h"
#include "shared/text/VbText.h"

#include <QFile>

#include <cerrno>

namespace cellarix::velmexpo {

namespace {

// GG/MM/AAAA as AAAAMMGG, checking nothing.
QString RovesciaDataTesto(const QString& d)
{
    // The parts are taken by fixed position, so "05/03/2024  " gives "20240305" and what follows
    // the tenth character is ignored. A shorter text gives a shorter result, not an error.
    return d.mid(6, 4) + d.mid(3, 2) + d.mid(0, 2);
}

// The value written over the template from position pos on, as many characters as it has.
void sopra(QString& riga, int pos, const QString& valore)
{
    // pos counts from 1. A line that ends before the value would is filled with blanks first: 8
    // characters at position 49 need a line of at least 56.
    if (riga.size() < pos - 1 + valore.size())
        riga = riga.leftJustified(pos - 1 + valore.size(), QLatin1Char(' '));
    // As many characters go out as come in, so the columns after the value keep their place. A
    // value shorter than its field leaves the template's own characters behind it.
    riga.replace(pos - 1, valore.size(), valore);
}

// Columns da to a count from 1, both included: 35 to 40 is mid(34, 6). Columns past the end of the
// line give an empty text.
QString campoLinea(const QString& linea, int da, int a)
{
    return linea.mid(da - 1, a - da + 1).trimmed();
}

// Positions here count from 0, unlike campoLinea's. With prefix "F-", "1234" at 196, "75" at 229
// and format "0750" the code is "F-123475-0750", the 13 characters Genera_File_Consorzio allows.
// VIGNA in the description turns characters 4 to 6 into "vig", giving "F-1vig75-0750"; it is
// looked for before RISERVA, so a description with both takes "vig".
QString Forma_Cod_Art(const QString& prefisso, const QString& Li, const QString& Frm)
{
    QString cod = prefisso + Li.mid(196, 4);
    const QString descr = Li.mid(47, 120).toUpper();
    if (descr.contains(QLatin1String("VIGNA")))
        cod = cod.left(3) + QStringLiteral("vig") + cod.mid(6);
    else if (descr.contains(QLatin1String("RISERVA")))
        cod = cod.left(3) + QStringLiteral("ris") + cod.mid(6);
    return cod + Li.mid(229, 2) + QLatin1Char('-') + Frm;
}

// The order counts, since Genera_File_Consorzio uses Nr - 1 as the index: the first code goes on
// the row priced from the line itself, the other two on the rows of the second header.
const char* const kPrefissi[] = {"F-", "A-", "C-"};

// Yes goes on with the next line, No ends the run.
bool Msg_Errore(QString msg, const QString& Nega)
{
    // The caller's text ends with an open "<" and the value, closed here. Nega is "non" for a
    // customer or article that was not found and empty for a DDT that is already there.
    msg += QStringLiteral("> ") + Nega +
           QStringLiteral(" è presente in archivio. Vuoi Proseguire nella Elaborazione ?\r\n(Con <Si> si procede con l'esame del DDT "
                          "successivo)\r\n(Con <No> si abbandona il lavoro)\r\n");
    return ui::messageBox(msg, QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::Yes;
}

}  // namespace

// The key is built in a new record from the chosen warehouse, the series and the number. True
// means found and already told to the user; whether to go on is still for the caller to ask.
bool Esportazione::Ricerca_Bolla(const QString& Alfa_bolla, const QString& Num_Bolla)
{
    rec::Record b(B::type);
    b.set(B::InizioRec, u" ");
    b.set(B::DepBol, s_.CodDepSel);
    b.set(B::SerieBol, Alfa_bolla);
    b.set(B::NumBol, Destra(Num_Bolla, 6));
    if (host::LetturaEqRec32(h_, host::file::TBOLLE, 1, b.image(), 0) > 0 && host::SpGetErcode() == 0) {
        informa(QStringLiteral("Il DDT indicato è già presente in archivio"));
        return true;
    }
    return false;
}

// Needs RecAngart on the article wanted, so LeggiArticolo goes first. The list code is changed in
// the caller's variable too ("0" becomes "01"), and Riga_Di_Corpo names that one in its warning. A
// price not found and a price of zero both come back as 0.
double Esportazione::Leggi_Listino(QString& ListinoScelto)
{
    if (ListinoScelto == QLatin1String("0"))
        ListinoScelto = QStringLiteral("01");
    namespace L = rec::RecListino;
    rec::Record l(L::type);
    l.set(L::InizioRec, u" ");
    l.set(L::DepListino, s_.CodDepSel);
    l.set(L::CodArt, RecAngart.get(A::CodArt));
    l.set(L::CodListino, ListinoScelto);
    if (host::LetturaEqRec32(h_, host::file::LISTINI, 1, l.image(), 0) > 0 && host::SpGetErcode() == 0)
        return l.get(L::PrezzoListino);
    return 0;
}

// Takes the customer's data from RecClifor, which Leggi_Cliente must have filled for this same
// line. A blank payment code is told to the user but does not hold the header back.
QString Esportazione::Riga_Di_Testa(const QString& Linea, int Nr)
{
    QString riga = p_.T_bolle_Std;
    const QString cliente = campoLinea(Linea, 35, 40);
    const QString pagamento = RecClifor.get(C::CodPagamento);
    if (pagamento.trimmed().isEmpty())
        informa(QStringLiteral("Attenzione!! il cliente <") + cliente + QStringLiteral("> non ha il codice pagamento <") + pagamento +
                QStringLiteral(">"));
    // Both headers of a line have the same number; the series tells them apart, blank on the first
    // and Alfa_DDT on the second.
    sopra(riga, 1, Nr == 1 ? QStringLiteral(" ") : p_.Alfa_DDT);
    sopra(riga, 4, campoLinea(Linea, 14, 33));
    sopra(riga, 25, Destra(cliente, 6));
    sopra(riga, 49, RovesciaDataTesto(Linea.left(12)));
    sopra(riga, 83, pagamento);
    // Listino_Quote, when not blank, takes the place of the customer's own price list, here as in
    // Riga_Di_Corpo.
    sopra(riga, 284, p_.Listino_Quote.trimmed().isEmpty() ? RecClifor.get(C::ListinoCli) : p_.Listino_Quote);
    return riga;
}

// Needs RecClifor on the line's customer and RecAngart on cod_art. Row 1 takes its price from
// columns 186 to 195, rows 2 and 3 from the price list; the quantity is the same for all three.
QString Esportazione::Riga_Di_Corpo(const QString& Linea, const QString& cod_art, int Nr)
{
    QString riga = p_.R_bolle_Std;
    const QString qta = campoLinea(Linea, 175, 184);
    double quantita = 0, prezzo = 0;
    QString listino = p_.Listino_Quote.trimmed().isEmpty() ? RecClifor.get(C::ListinoCli) : p_.Listino_Quote;
    ProteggiSub(QStringLiteral("Riga_Di_Corpo"), [&] {
        quantita = ValoreVirgola(qta);
        prezzo = Nr == 1 ? ValoreVirgola(campoLinea(Linea, 186, 195)) : Leggi_Listino(listino);
    });
    // The warning does not hold the row back: it goes out with a price of 0.
    if (prezzo == 0)
        informa(QStringLiteral("Attenzione!! L'articolo <") + cod_art + QStringLiteral("> non ha il prezzo sul listino <") + listino +
                QStringLiteral(">"));
    double prodotto = prezzo * quantita;
    QString importo = TestoDecimale(ArrEuro(prodotto));
    Formatta_con_Punto(importo, 18);
    QString testoPrezzo = TestoDecimale(prezzo);
    Formatta_con_Punto(testoPrezzo, 18);
    const QString data = RovesciaDataTesto(Linea.left(12));
    // Turned into a number and back, the code loses its leading zeros: "001" becomes "1" before it
    // goes to Destra.
    sopra(riga, 1, Destra(QString::number(qint64(vb::ValOZero(s_.CodDepSel))), 3));
    sopra(riga, 5, cod_art);
    sopra(riga, 19, data);
    sopra(riga, 32, campoLinea(Linea, 14, 33));
    sopra(riga, 45, Nr == 1 ? QStringLiteral(" ") : p_.Alfa_DDT);
    sopra(riga, 48, Destra(qta, 18));
    sopra(riga, 67, importo);
    sopra(riga, 88, Destra(campoLinea(Linea, 35, 40), 6));
    sopra(riga, 114, RecAngart.get(A::DescrArt));
    sopra(riga, 145, RecAngart.get(A::DescrArt2));
    sopra(riga, 185, data);
    sopra(riga, 204, RecAngart.get(A::UnMisPrinc));
    sopra(riga, 238, testoPrezzo);
    sopra(riga, 267, RecAngart.get(A::CodIvaArt));
    sopra(riga, 278, RecAngart.get(A::ContropRicavi));
    return riga;
}

// The journal and both files are opened before the source is read, and a failure there is closed
// by fine like one met later. The journal comes first because the files are built on it.
EsitoRun Esportazione::Genera_File_Consorzio(const QString& Nm_file_T, const QString& Nm_file_R)
{
    falliti_.clear();
    nonMarcati_.clear();
    QByteArray origine;
    try {
        giornale_ = std::make_unique<Giornale>(h_, FileParametri_);
        f_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + Nm_file_T, s_.accodaPrimo);
        r_ = std::make_unique<FileExport>(*giornale_, s_.Nome_File + Nm_file_R, s_.accodaSecondo);
        // What stands under the name when it is read: a pipe put there would hold the run for ever.
        const QString nome = ControllaNomeFile(s_.Nome_File + p_.Nm_File_Ori);
        PuntoDiArresto("origine");
        QFile file;
        QString perche;
        if (!win::apriPerLeggere(file, nome, &perche)) {
            // errno is looked at before another call can change it. Error 53 carries no file name,
            // so fine shows its number alone; 75 brings the file and the cause along.
            if (errno == ENOENT)
                throw ErroreEsecuzione(53, QStringLiteral("Impossibile trovare il file"));
            throw ErroreEsecuzione(75, QStringLiteral("Errore di accesso al percorso/file"), win::displayPath(nome), perche);
        }
        origine = file.readAll();
    } catch (...) {
        return fine(QStringLiteral("Genera_File_Consorzio"), std::current_exception());
    }
    // This layout queues no marks: with the list empty, fine registers the run without touching
    // any record, and nothing queued by an earlier run is left in it.
    marche_.clear();
    int32_t generate = 0;
    std::exception_ptr errore;
    try {
        QStringList linee = cp1252::decode(origine).split(QLatin1Char('\n'));
        // The break that ends the last line opens no line of its own.
        if (!linee.isEmpty() && linee.last().isEmpty())
            linee.removeLast();
        for (QString linea : std::as_const(linee)) {
            // Trimming drops the "\r" the split leaves and any leading blanks too, so the columns
            // below count from the first character that is not blank.
            linea = linea.trimmed();
            // False stops the reading, not the delivery: what earlier lines wrote still goes
            // through fine.
            bool avanti = true;
            const bool continua = ProteggiSub(QStringLiteral("Genera_File_Consorzio"), [&] {
                const QString data = RovesciaDataTesto(linea.left(12));
                // An initial date of 0 turns the date limits off, and the line's date is then not
                // checked. Otherwise it is compared as a number such as 20240305, both limits
                // included.
                if (s_.DataIniziale != 0) {
                    bool ok = false;
                    const int32_t d = data.toInt(&ok);
                    if (!ok)
                        throw ErroreEsecuzione(13, QStringLiteral("Tipo non corrispondente"));
                    if (d < s_.DataIniziale || d > s_.DataFinale)
                        return;
                }
                const QString num = campoLinea(linea, 14, 33);
                if (vb::ValOZero(num) < vb::ValOZero(s_.Da_Num_Doc) || vb::ValOZero(num) > vb::ValOZero(s_.A_Num_Doc))
                    return;
                const QString domanda = QStringLiteral("DDT n. ") + num + QStringLiteral(" - ");
                if (Ricerca_Bolla(QStringLiteral(" "), num)) {
                    avanti = Msg_Errore(QStringLiteral("Il DDT <") + num, QString());
                    return;
                }
                const QString cliente = campoLinea(linea, 35, 40);
                // Also fills RecClifor, which the header and row writers below read.
                if (!Leggi_Cliente(cliente)) {
                    avanti = Msg_Errore(domanda + QStringLiteral("Il Cliente  <") + cliente, QStringLiteral("non"));
                    return;
                }
                // "0,750" becomes "0750", four characters that with the nine before them fill the
                // 13 of the article code.
                QString formato = campoLinea(linea, 233, 237);
                const qsizetype virgola = formato.indexOf(QLatin1Char(','));
                if (virgola >= 0)
                    formato.remove(virgola, 1);
                QStringList codici;
                // All three articles must exist before the line writes anything. The loop leaves
                // RecAngart on the third, hence the new read before each row is built below.
                for (const char* prefisso : kPrefissi) {
                    const QString cod = Forma_Cod_Art(QLatin1String(prefisso), linea, formato);
                    if (!LeggiArticolo(cod)) {
                        avanti = Msg_Errore(domanda + QStringLiteral("L' Articolo <") + cod, QStringLiteral("non"));
                        return;
                    }
                    codici << cod;
                }
                // A value wider than its template field would overwrite the fields after it: the line
                // is refused as the other questions refuse theirs.
                const struct {
                    QString valore;
                    int larghezza;
                } campi[] = {{num, 12}, {codici[0], 13}, {codici[1], 13}, {codici[2], 13}, {p_.Alfa_DDT, 1}};
                for (const auto& c : campi) {
                    if (c.valore.size() > c.larghezza) {
                        avanti = ui::messageBox(domanda + QStringLiteral("Il valore <") + c.valore +
                                                    QStringLiteral("> supera la larghezza del campo. Vuoi Proseguire nella "
                                                                   "Elaborazione ?\r\n(Con <Si> si procede con l'esame del DDT "
                                                                   "successivo)\r\n(Con <No> si abbandona il lavoro)\r\n"),
                                                QStringLiteral("Attenzione!"), ui::Buttons::YesNo) == ui::Answer::Yes;
                        return;
                    }
                }
                QStringList testate, corpi;
                // Nr 1 gives a header and a row with the blank series, Nr 2 a header and a row
                // with the series Alfa_DDT, Nr 3 one more row of that second series.
                for (int Nr = 1; Nr <= 3; ++Nr) {
                    if (Nr <= 2)
                        testate << Riga_Di_Testa(linea, Nr);
                    if (LeggiArticolo(codici[Nr - 1]))
                        corpi << Riga_Di_Corpo(linea, codici[Nr - 1], Nr);
                }
                // Writing starts when the whole line is built, so an error while building leaves
                // none of its rows in the files. t is a copy because elenco_ may change the text
                // it gets. generate counts headers, two for a source line.
                for (QString t : testate) {
                    f_->scrivi(t);
                    ++generate;
                    if (!s_.NoStampa && elenco_)
                        elenco_(t);
                }
                for (const QString& c : std::as_const(corpi))
                    r_->scrivi(c);
            });
            if (!continua)
                continue;
            if (!avanti)
                break;
        }
    } catch (...) {
        errore = std::current_exception();
    }
    const EsitoRun esito = fine(QStringLiteral("Genera_File_Consorzio"), errore);
    f_.reset();
    r_.reset();
    // Any other outcome was already dealt with in fine; the summary is for a registered run.
    if (esito != EsitoRun::Fatto)
        return esito;
    ui::beep();
    informa(generate > 0 ? QStringLiteral("Elaborazione terminata. Sono state Generate le scritture per n.<") + conta(generate) +
                               QStringLiteral("> DDT.\r\n")
                         : QStringLiteral("Non ci sono DDT che soddisfano le selezioni programmate"));
    return esito;
}

}  // namespace cellarix::velmexpo
