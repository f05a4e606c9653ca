#pragma once
// The document returns: the search of the shipments of a deposit still waiting for the return of their
// accompanying document, and the posting of a return as a warehouse movement. Everything runs under
// the return form's own host handle.
#include "registers/ListaOrdinata.h"
#include "registers/Tabelle.h"
#include "shared/records/Record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>

namespace cellarix::velmrexc {

class Rientri {
public:
    Rientri();

    qintptr handle = 0;
    QString titolo;  // the return form's caption
    int16_t NCatVin = 900;
    int16_t NFormati = 20;
    // From the main form.
    QString CodDepSel;
    QString CausaleRientro;
    int16_t EscludiAccisaZero = 1;

    QString TpCaus;
    QString DesCau;
    QString Stato;
    QString indirizzo;
    double Accisa = 0;

    registri::TabelleRegistro tabelle;
    registri::ListaOrdinata OrdVer;
    QStringList ListaDAA;  // 67-character lines, each ending with its OrdVer entry number

    void InitCatForTap();
    // Fills OrdVer and ListaDAA from the whole movement file of the deposit.
    void CaricaListaDAA();
    // Posts the return of the shipment of an OrdVer entry, received on dataRicezione (GG/MM/AAAA).
    // The failure flag is 1 when nothing was posted: the document then stays listed; 2 when the
    // shipment's return had been posted meanwhile by another program: nothing posted, the box said
    // so, and the document leaves the list.
    void CreaMovimento(const QString& voce, const QString& dataRicezione, int16_t& fallito);

    // The row CreaMovimento hands to the movement library for a shipment (kept for tests).
    QByteArray RigaRientro(const rec::Record& spedizione, const QString& dataRicezione) const;

private:
    bool EsisteArticolo(const QString& codice);
    // Whether the store holds a return of the shipment spedizione, as the list would pair it.
    bool RientroRegistrato(const rec::Record& spedizione);
    rec::Record articolo_;
};

// The 67-character list line of an OrdVer entry: date, number, alpha part, article, customer, name,
// nation and the entry's number.
QString RigaListaDAA(const QString& voce, const QString& nome, const QString& stato, qsizetype numero);

}  // namespace cellarix::velmrexc
