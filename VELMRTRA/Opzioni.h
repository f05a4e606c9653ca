#pragma once
// The trade register's options, read from the section "STAMPA REGISTRI CANTINA" of "CANTINA.INI".
#include <QString>
#include <QStringList>

#include <cstdint>

namespace cellarix::velmrtra {

inline constexpr const char* kSezioneOpzioni = "STAMPA REGISTRI CANTINA";

struct OpzioniRegcom {
    QString FleggaSchedeArticoli = QStringLiteral("SI");
    QString SFleggaSchedeArticoli = QStringLiteral("NO");
    QString ValCampo;
    QString SFleggaRegistriCantina = QStringLiteral("NO");
    QString FleggaRegistriCantina = QStringLiteral("NO");
    // Restrictions of the mark and delete operations; a later reading keeps them unless it sets them.
    QString TrattaRegistriCantina_NumDoc;
    QString TrattaRegistriCantina_AlfDoc;
    QString TrattaRegistriCantina_codCau;
    QString AzzeraMovimentiCantina = QStringLiteral("NO");
    QString AzzeraMovimentiDeposito;
    QString AzzeraCodiceCambio = QStringLiteral("NO");
    QString DepLav;
    QString RiStampa = QStringLiteral("NO");
    QString Causale_Raggr;
    int16_t Tipo_Riga2_In_Stampa = 0;
    QStringList DepEsclusi;
    QString Lista_Dep_Esclusi;  // the label's caption: "-003-005"
    bool StampaTuttiDepositi = false;
    bool StampaTotaliCategorie = false;
    // The options file is there and could not be read: the message that names it, and no print.
    QString illeggibile;

    // The options ask for a maintenance run instead of a print.
    bool manutenzione() const;
};

// The options file of the Windows folder.
QString FileOpzioni();

// Reads the options into o (defaults first, then each key that is set). A reading that meets more
// than 20 excluded deposits stops there: what was read keeps its value, the rest its default.
void LeggiFileIni(OpzioniRegcom& o, const QString& file = FileOpzioni());

}  // namespace cellarix::velmrtra
