/*
 * Carries the user's selections between a profile file, the Preferenze texts and the running
 * Stato. Start-up goes through FilePreferenzeDa, LeggiPreferenze and Ripristina; the stop goes
 * through PreferenzeDaSalvare and ScriviPreferenze. Keys and fields are paired by index alone, and
 * reading and writing share that pairing. An empty file name is a valid state: reading then gives
 * blank preferences and writing reports success without touching the disk.
 */
#include "VELMLART/Preferenze.h"

#include "VELMLART/AltriDatiTesto.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

namespace cellarix::velmlart {

namespace {

// The order must match campi in valori, and parteAltriDati relies on indexes 2 to 4. A new key
// also means raising the 7 in both loops.
const QString kChiavi[] = {
    QStringLiteral("Su_Anagrafe_Art"), QStringLiteral("Su_Contabil_Art"), QStringLiteral("UltimoDepLavoro"),
    QStringLiteral("Ultimi__Listini"), QStringLiteral("Da_Moviment_Art"), QStringLiteral("N_Dec_Val_Monet"),
    QStringLiteral("N_Dec_Val_Quant"),
};

// i is not checked and must be 0 to 6; the pointer leads into p and lives as long as it does.
QString* valori(Preferenze& p, int i)
{
    QString* campi[] = {&p.Su_Anagrafe_Art, &p.Su_Contabil_Art, &p.UltimoDepLavoro, &p.Ultimi__Listini,
                        &p.Da_Moviment_Art, &p.N_Dec_Val_Monet, &p.N_Dec_Val_Quant};
    return campi[i];
}

// "UltimoDepLavoro", "Ultimi__Listini" and "Da_Moviment_Art": positions of StringaAltriDati.
bool parteAltriDati(int chiave) { return chiave >= 2 && chiave <= 4; }

bool vuoto(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

QString FilePreferenzeDa(const QString& percorsoDbVuoti)
{
    // The last 10 characters are the part of the name after "VE", as in "D:\ARC\VExxxxxx.MDB",
    // which leads to "D:\ARC\VE___PRW.TXT".
    if (isConfigError(percorsoDbVuoti) || percorsoDbVuoti.size() <= 10)
        return {};
    const QString base = percorsoDbVuoti.left(percorsoDbVuoti.size() - 10);
    // base is the archive folder and "\VE": without a folder the file would land at the root.
    const qsizetype barra = base.lastIndexOf(QLatin1Char('\\'));
    if (barra <= 0 || base.left(barra).trimmed().isEmpty())
        return {};
    return base + QStringLiteral("___PRW.TXT");
}

Preferenze LeggiPreferenze(const QString& file)
{
    Preferenze p;
    if (file.isEmpty())
        return p;
    for (int i = 0; i < 7; ++i) {
        if (parteAltriDati(i)) {
            // Written back over the positions it was taken from, so read with its blanks: without
            // them "        00" (no price list, no discounts) would come back as the price list "00".
            win::getProfileStringWhole(kSezionePreferenze, kChiavi[i], QString(), *valori(p, i), 2048, file);
        } else {
            *valori(p, i) = LeggiStringaIni(kChiavi[i], QString(), kSezionePreferenze, file);
        }
    }
    return p;
}

bool ScriviPreferenze(const QString& file, const Preferenze& p, QString* errore)
{
    if (file.isEmpty())
        return true;
    // valori hands out writable pointers, so it needs a copy of the const argument.
    Preferenze copia = p;
    QList<std::pair<QString, QString>> voci;
    for (int i = 0; i < 7; ++i)
        voci.append({kChiavi[i], *valori(copia, i)});
    return ScriviStringheIni(kSezionePreferenze, voci, file, errore);
}

QList<int> CoppieValide(const QString& ordine, int massimo)
{
    QList<int> indici;
    // Pairs sit at fixed places and a bad one does not shift the rest: "0307x912" gives 3, 7 and
    // 12 when massimo is at least 12. An odd last character is ignored.
    for (qsizetype i = 0; i + 1 < ordine.size(); i += 2) {
        const QChar a = ordine[i];
        const QChar b = ordine[i + 1];
        // isDigit also accepts the digits of other scripts; the comparison with '9' keeps only 0
        // to 9, which the arithmetic below needs.
        if (!a.isDigit() || !b.isDigit() || a.unicode() > '9' || b.unicode() > '9')
            continue;
        const int n = (a.unicode() - '0') * 10 + (b.unicode() - '0');
        if (n <= massimo)
            indici.append(n);
    }
    return indici;
}

namespace {

QString unisci(const QList<int>& indici)
{
    QString s;
    for (int i : indici)
        s += QString::number(i).rightJustified(2, QLatin1Char('0'));
    return s;
}

}  // namespace

Ripristino Ripristina(Stato& stato, const Preferenze& p)
{
    Ripristino r;
    r.Ndec = vuoto(p.N_Dec_Val_Monet) ? QStringLiteral("0") : p.N_Dec_Val_Monet;
    r.Ndec_qta = vuoto(p.N_Dec_Val_Quant) ? QStringLiteral("0") : p.N_Dec_Val_Quant;

    if (!vuoto(p.Su_Anagrafe_Art)) {
        r.spunta = CoppieValide(p.Su_Anagrafe_Art, kCampiArticolo - 1);
        // Rebuilt from the valid pairs instead of copied, so the order string names exactly the
        // boxes the form will tick.
        stato.CampiInStampa = unisci(r.spunta);
    }

    // The initial layout comes first because the saved parts are laid over it by position;
    // whatever was not saved keeps its starting value.
    stato.StringaAltriDati = StringaAltriDatiIniziale();
    if (!vuoto(p.Su_Contabil_Art)) {
        r.altriDatiSi = true;
        if (!vuoto(p.UltimoDepLavoro))
            sovrascrivi(stato.StringaAltriDati, kPosDeposito, p.UltimoDepLavoro, 3);
        if (!vuoto(p.Ultimi__Listini))
            sovrascrivi(stato.StringaAltriDati, kPosListini, p.Ultimi__Listini);
        const QList<int> colonne = CoppieValide(p.Su_Contabil_Art, kCampiAltriDati - 1);
        // Boxes count from 0 and text positions from 1, so box 0 sets position 1.
        for (int i : colonne)
            sovrascrivi(stato.StringaAltriDati, i + 1, QStringLiteral("1"));
        stato.CampiAltriDati = unisci(colonne);
    }

    // Restored even when no Su_Contabil_Art columns were saved. It comes after the price lists
    // because their text, saved from position 40 onwards, also covers 49 to 65. The 17 characters
    // are one for the choice, eight for the first day and eight for the last.
    if (!vuoto(p.Da_Moviment_Art)) {
        stato.DaMovimenti = vb::CInt(vb::Val(mid(p.Da_Moviment_Art, 1, 1)));
        stato.DataIniMov = mid(p.Da_Moviment_Art, 2, 8);
        stato.DataFinMov = mid(p.Da_Moviment_Art, 10, 8);
        sovrascrivi(stato.StringaAltriDati, kPosDaMovimenti, p.Da_Moviment_Art, 17);
    }
    return r;
}

Preferenze PreferenzeDaSalvare(const Stato& stato, const QString& ndec, const QString& ndecQta)
{
    Preferenze p;
    p.Su_Anagrafe_Art = stato.CampiInStampa;
    p.Su_Contabil_Art = stato.CampiAltriDati;
    // These positions and lengths must stay equal to those Ripristina writes back, or the next
    // start would shift the text.
    p.UltimoDepLavoro = mid(stato.StringaAltriDati, kPosDeposito, 3);
    p.Ultimi__Listini = mid(stato.StringaAltriDati, kPosListini);
    p.Da_Moviment_Art = mid(stato.StringaAltriDati, kPosDaMovimenti, 17);
    p.N_Dec_Val_Monet = ndec;
    p.N_Dec_Val_Quant = ndecQta;
    return p;
}

}  // namespace cellarix::velmlart
