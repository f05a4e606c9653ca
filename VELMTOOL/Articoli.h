#pragma once
// The article tools' host services: articles, goods groups, suppliers, additional codes and list
// prices read and written through the record manager under the window's handle.
#include "VELMTOOL/Listini.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace cellarix::velmtool {

// The article with that code (cut or padded to 13) into articolo; false when it is not on file.
bool LeggiArticolo(qintptr h, const QString& codice, QByteArray& articolo);
bool EsisteArticolo(qintptr h, const QString& codice);

// The description of the goods group (subgruppo blank) or subgroup; nothing when it is not on file.
std::optional<QString> DescrizioneGruppo(qintptr h, const QString& gruppo, const QString& sottogruppo);

// The name of the customer ("C") or supplier (any other kind) of that code: nothing, with the
// message to show in errore, when the customer/supplier or its common master is missing.
std::optional<QString> NomeClienteFornitore(qintptr h, const QString& tipo, const QString& codice, QString* errore);

// The article's first additional code of type "05"; nothing when it has none.
std::optional<QString> CodiceAggiuntivoArticolo(qintptr h, const QString& articolo);
// True when CODAGG holds the code, whatever its type, supplier or article.
bool EsisteCodiceAggiuntivo(qintptr h, const QString& codice);

// The lines of the additional codes of type tipo (and, for "02", of that supplier) that begin with
// prefisso, in code order: the code (25), a blank, the article's two descriptions (45), a blank and
// the article (13). eventi runs after each record read.
QStringList RigheCodiciAggiuntivi(qintptr h, const QString& prefisso, const QString& tipo, const QString& fornitore,
                                  const std::function<void()>& eventi);

// The additional code record of an article as a save writes it.
QByteArray RecordCodiceAggiuntivo(const QString& articolo, const QString& tipo, const QString& fornitore,
                                  const QString& codice);
// The additional code of an article: written new (nuovo) or rewritten, written new when it is not
// there. False when the record manager refused it.
bool ScriviCodiceAggiuntivo(qintptr h, bool nuovo, const QString& articolo, const QString& tipo,
                            const QString& fornitore, const QString& codice);

// The price records of an article in a list, for one deposit or (deposito blank) for every managed
// one: their keys set, price and discounts 0.
QList<QByteArray> RecordPrezziListino(const QString& articolo, const QString& listino, const QString& deposito,
                                      const TabellaListini& tabella);
// The price and discounts of a price record.
void ImpostaPrezzo(QByteArray& listino, double prezzo, double sconto1, double sconto2);
// The price of an article in a list, for one deposit or (deposito blank) for every managed one.
// False when a write was refused.
bool ScriviPrezziListino(qintptr h, bool nuovo, const QString& articolo, const QString& listino,
                         const QString& deposito, const TabellaListini& tabella, double prezzo, double sconto1,
                         double sconto2);

struct PrezzoListino {
    double prezzo = 0;
    double sconto1 = 0;
    double sconto2 = 0;
};
// The price of the article in the list for the deposit (blank: the first managed deposit, else
// "000"); nothing when there is none.
std::optional<PrezzoListino> LeggiPrezzo(qintptr h, const QString& articolo, const QString& listino,
                                         const QString& deposito, const TabellaListini& tabella);

}  // namespace cellarix::velmtool
