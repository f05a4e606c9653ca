#pragma once
// The empties side of a document: the empties the document's rows carry, the customer's lines of
// empties as the empties dialog shows and edits them, and the customer's position stored in the
// company's empties database when the host saves the document.
#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace cellarix::velmadoc {

// The empties the document's rows carry: entries 1 to NumVuoti hold a code and its quantity.
struct VettoreVuoti {
    std::array<std::pair<QString, double>, 51> voci{};
    int NumVuoti = 0;
    void azzera()
    {
        voci.fill({});
    }
    // Adds quantita to codice (trimmed), as a new entry when the code is not there yet. False when
    // the table is full: the quantity is not stored.
    bool aggiungi(const QString& codice, double quantita);
};

// One line of the empties dialog: one empty of "tabvuoti" for the document's customer.
struct RigaVuoti {
    QString CodiceDescrizione;  // code padded to the widest code, "-", description
    double PrezzoCauzione = 0;
    double PrezzoVendita = 0;
    int32_t VuotiInCarico = 0;  // previous balance
    int32_t Presi = 0;          // taken on this document
    int32_t Resi = 0;           // returned on this document
    int32_t VuotiResi = 0;      // other returns stored for the customer
    int32_t NuovoSaldo = 0;

    // The empty's code: the text before the first "-", trimmed.
    QString codice() const;
};

// New balance of a line: previous + taken - returned, less the other returns unless the document is
// being changed (the other returns are already in the stored balance then).
void ApplicaSaldo(RigaVuoti& r, int16_t StatoDocumento);

// What the empties dialog hands back when it is confirmed: the lines and the customer's data.
struct CalcoloVuoti {
    QString CodiceCliente;  // six digits
    QString RifBolleReso1;
    QString RifBolleReso2;
    QString DataUltimoReso;  // dd/mm/yyyy
    bool AddebitoCauzioni = true;
    bool StampaPremi = false;
    int16_t CalcoloPremi = 0;  // -1: the customer's premiums are computed
    QList<RigaVuoti> RigheVuoti;
    int LunghezzaCodiceVuoto = 0;
};

// The customer's stored data as the dialog loads it.
struct DatiClienteVuoti {
    bool presente = false;
    QString DataUltimoReso;
    QString RifBolleReso1;
    QString RifBolleReso2;
    QString Contratto;
    bool AddebitoCauzioni = true;
    bool StampaPremi = false;
    bool GestionePremi = false;
    double ImportoPremi = 0;
};

// The customer code of a host field: its numeric value in six digits ("12" gives "000012"); empty
// when the value is 0.
QString CodiceClienteSeiCifre(const QString& campo);

// The customer's name in the host's common master, without leading blanks; "@" when it is missing.
// estremiCCIAA, when given, receives the customer's chamber-of-commerce registration (20 characters)
// and is left as it was when the customer is missing.
QString LeggiRagioneSociale(qintptr h, const QString& codice, QString* estremiCCIAA = nullptr);

// Number of records of "tabvuoti".
int ContaTabVuoti(db::Database& db);
// True when codice is one of the empties of "tabvuoti" (trimmed codes compared).
bool EUnVuoto(db::Database& db, const QString& codice);

// The customer's row of "posvuoticli" (oggi as the date when it has none).
DatiClienteVuoti LeggiClienteVuoti(db::Database& db, const QString& codcli, const QString& oggi);

// The lines of every empty for codcli: prices of "tabvuoti", the quantities the document carries
// (taken, or returned when negative; the other way round on a return document, TipoDocumento 2),
// the customer's stored balance and other returns, the new balance.
QList<RigaVuoti> CaricaRigheVuoti(db::Database& db, const QString& codcli, const VettoreVuoti& vettore,
                                  int16_t TipoDocumento, int16_t StatoDocumento, int* lunghezzaCodice);

// A figure of a host record that no field of the document's rows can hold; the text names the record.
class FiguraNonValida : public std::runtime_error {
public:
    explicit FiguraNonValida(const QString& testo) : std::runtime_error(testo.toStdString()), testo_(testo) {}
    QString testo() const { return testo_; }

private:
    QString testo_;
};

// The contract's prices (host file 63, lines 001, 002 ... up to the first missing one) in place of
// the deposit prices of the empties they name, read under the host handle h. A price the rows cannot
// hold throws FiguraNonValida.
void ApplicaPrezziContratto(qintptr h, const QString& contratto, QList<RigaVuoti>& righe);

// Opens the empties database, adding the columns an older one lacks. A damaged file is repaired
// once and opened again. Throws db::DbError (3024 missing, 3049 still damaged after the repair).
std::unique_ptr<db::Database> ApriFilesVuoti(const QString& percorso, db::RepairReport* riparazione = nullptr);

// An empty whose stored position the save found other than the empties dialog had read it: another
// workstation or program changed it in between.
struct PosizioneCambiata {
    QString codice;
    int32_t lettoCarico = 0, lettiResi = 0;        // as the dialog read them
    int32_t trovatoCarico = 0, trovatiResi = 0;    // as stored at the save
    int32_t scrittoCarico = 0, scrittiResi = 0;    // as the save left them
};

// Stores the customer's position of a document in one transaction, every value bound: the
// customer's row (the document's premium added to the stored one, ImportoPremi updated) and each
// empty's position moved by the document as the dialog computed it (new balance less the balance it
// read), applied under the write lock to the position as stored then. The other returns the dialog
// showed are charged (they leave "vuoti resi") except on a document being changed (StatoDocumento 2),
// but never more than are still stored. cambiate, when given, receives the empties stored otherwise
// than the dialog read them. Nothing when the customer code is 0 or there are no lines. A failure
// rolls everything back and throws db::DbError.
void aggiorna_db_vuoti(db::Database& db, const CalcoloVuoti& c, int16_t StatoDocumento, double& ImportoPremi,
                       QList<PosizioneCambiata>* cambiate = nullptr);

}  // namespace cellarix::velmadoc
