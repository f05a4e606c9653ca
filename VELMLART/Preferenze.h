#pragma once
// The user's last selections, kept per company in "VE___PRW.TXT" beside the company archives,
// section "SELEZIONI SU STAMPE VARIE CELLARIX".
#include "VELMLART/Stato.h"

#include <QString>
#include <QList>

namespace cellarix::velmlart {

struct Preferenze {
    QString Su_Anagrafe_Art;  // CampiInStampa
    QString Su_Contabil_Art;  // CampiAltriDati
    QString UltimoDepLavoro;  // StringaAltriDati 37-39
    QString Ultimi__Listini;  // StringaAltriDati from 40
    QString Da_Moviment_Art;  // StringaAltriDati 49-65
    QString N_Dec_Val_Monet;  // Ndec
    QString N_Dec_Val_Quant;  // Ndec_qta
};

// The preferences file formed from the path of the company's empties database: that path without its
// last 10 characters, then "___PRW.TXT". Empty when the path is an error text or names no archive
// folder: a file named after an error text, or at the root, is never read or written.
QString FilePreferenzeDa(const QString& percorsoDbVuoti);

Preferenze LeggiPreferenze(const QString& file);
// False, errore saying why, when the file could not be written (nothing of p is then in it).
bool ScriviPreferenze(const QString& file, const Preferenze& p, QString* errore = nullptr);

// The indexes of the two-digit pairs of an order string that name a box from 0 to massimo, in order.
// A pair that names no box, or is not two digits, is left out.
QList<int> CoppieValide(const QString& ordine, int massimo);

// What start-up restores: the state takes the order strings and StringaAltriDati; the form ticks
// the boxes of `spunta` in that order and shows the rest.
struct Ripristino {
    QList<int> spunta;       // DatiInStampa boxes of the main form
    bool altriDatiSi = false;  // VisAltriDati reads "AltriDati = Si"
    QString Ndec;
    QString Ndec_qta;
};
Ripristino Ripristina(Stato& stato, const Preferenze& p);

// The values the stop writes.
Preferenze PreferenzeDaSalvare(const Stato& stato, const QString& ndec, const QString& ndecQta);

}  // namespace cellarix::velmlart
