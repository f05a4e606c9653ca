#pragma once
// The dealer parameter store "VE__BREM.TXT" in the company archive folder: one profile section per
// dealer ("GRUPPO CLIENTI DEL FORNITORE " + code) and the company's "PARAMETRI GENERALI ".
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace cellarix::velmexpo {

inline const QString kSezioneGenerale = QStringLiteral("PARAMETRI GENERALI ");
inline const QString kPrefissoSezione = QStringLiteral("GRUPPO CLIENTI DEL FORNITORE ");
inline const QString kRifBollaDefault = QStringLiteral("Da D.D.T.");
extern const QString kTBollaStd;  // default header template of layout 07, with its leading guard "|"
extern const QString kRBollaStd;  // default row template of layout 07

// The store beside the company's empties database: its folder + "\VE__BREM.TXT"; "" when the
// configuration could not be read (percorsoDbVuoti is then the error text).
QString FileParametriDa(const QString& percorsoDbVuoti);

// The dealer list: one entry "code-name" per line "Cod_Fornit_Brem=code|name" (key in any case),
// in file order; empty when the store is missing.
QStringList ListaFornitori(const QString& FileParametri);

// A chosen dealer's parameters as the export runs read them.
struct Concessionario {
    QString CodConcessionario;
    QString CodiceTracciato;
    QString UnicoCli_Vastro;
    QString SeconCli_Vastro;
    QString Rif_BollaVastro;
    QString Tutti_Doc_Serie;
    QString Tutti_Doc_Causa;
    QString ConcessionarioU;
    QString CodCliDaTelefon;
    QString Nome_File_Bolle;
    int16_t MaxCli = 0;
    std::array<QString, 200> PuntoVenditaVastro;
    std::array<QString, 200> PuntoVenditaBrem;
    QString Cod_Zona;
    QString Sep_Campo;
    QString Nm_File_Ori;
    QString Listino_Quote;
    QString Alfa_DDT;
    QString T_bolle_Std;
    QString R_bolle_Std;

    // The point-of-sale entries at a position; "" outside 0..199.
    QString vastro(int32_t pos) const { return pos >= 0 && pos < 200 ? PuntoVenditaVastro[size_t(pos)] : QString(); }
    QString brem(int32_t pos) const { return pos >= 0 && pos < 200 ? PuntoVenditaBrem[size_t(pos)] : QString(); }
};

enum class EsitoCaricamento { Caricato, NonEsiste, SenzaPuntiVendita };

// Loads the dealer p.CodConcessionario into p. NonEsiste leaves p as it was (apart from the general
// keys); SenzaPuntiVendita: a dealer of a layout other than 06/07 with neither series, main customer
// nor points of sale. Missing layout-07 templates are written with their defaults.
EsitoCaricamento CaricaConcessionario(const QString& FileParametri, Concessionario& p);

// The 36-character point-of-sale entry: host code 6, "|", dealer's code 8, "|", name 20.
QString VocePuntoVendita(const QString& codVastro, const QString& codBrem, const QString& ragSoc);

}  // namespace cellarix::velmexpo
