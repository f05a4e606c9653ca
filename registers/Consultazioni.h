#pragma once
// What a run looks up by code over and over (causals, counterparts, articles, price-list prices),
// read from the store once per run and code and then answered from memory. What was read holds
// while the store proves that nothing was committed since (host::TimbroArchivio); a definitive
// print holds the store's write lock, so nothing changes under it.
#include "registers/Campi.h"
#include "registers/Causali.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace cellarix::registri {

class Consultazioni {
public:
    // A new run on handle h; nothing read before is kept. bloccato: the run holds the store's write
    // lock and writes none of the files looked up here.
    void inizia(qintptr h, bool bloccato = false);

    // ControllaCausale (a missing or faulty causal is not kept: its question comes again).
    Causale causale(QByteArrayView codice, bool storno = false);
    Causale causale(const QString& codice, bool storno = false);
    // The same for a caller that has asked generazione() for this movement: the store's proof is
    // not asked again.
    Causale causaleVerificata(QByteArrayView codice, bool storno = false);
    // The causal when it is told without the question of a missing or faulty one.
    std::optional<Causale> causaleSenzaDomanda(QByteArrayView codice, bool storno = false);
    // A scan's causal, for a caller that has asked generazione() for this movement: without the
    // question in a silent scan (none when it would ask), verified otherwise.
    std::optional<Causale> causaleInScansione(QByteArrayView codice, bool muta)
    {
        return muta ? causali_.SenzaDomanda(h_, codice) : std::optional(causaleVerificata(codice));
    }
    // LeggiCliFor.
    const Controparte& controparte(const QString& codclfoc, const QString& IndCliFoc, bool conIndicatore = true);
    // The article master's image of the code (13 characters as stored), nullptr when there is none.
    const QByteArray* articolo(QByteArrayView codice);
    const QByteArray* articolo(const QString& codice);
    // The price of an article in a price list of a deposit (file 29); none when there is no such price.
    std::optional<double> prezzo(const QString& deposito, const QString& articolo, const QString& listino);

    // Changes whenever what was kept is dropped (checked now): what a caller worked out from it
    // goes too.
    quint64 generazione()
    {
        verifica();
        return generazione_;
    }

private:
    // Drops what was kept unless the store proves it unchanged.
    void verifica();
    void svuota();

    qintptr h_ = 0;
    bool bloccato_ = false;
    QByteArray timbro_;
    quint64 generazioneArchivio_ = 0;  // host::GenerazioneArchivio at the last full check
    quint64 generazione_ = 0;
    CausaliLette causali_;
    QHash<QString, Controparte> controparti_;
    MappaByte<QByteArray> articoli_;  // empty: no such article
    QHash<QString, std::optional<double>> prezzi_;
};

}  // namespace cellarix::registri
