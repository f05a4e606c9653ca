// VE___PRW.TXT as the register programs read it: the excise and winemaking sections of a deposit, the
// progress text of the other two kinds, and the rewrite of a section.
#include "fuzz/Ambiente.h"
#include "regparams/FileRighe.h"
#include "regparams/ParametriRegistro.h"
#include "shared/codec/Cp1252.h"

using namespace cellarix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QString percorso = fuzz::ScriviFile(QStringLiteral("VE___PRW.TXT"), dati, n);
    for (const QString& deposito : {QStringLiteral("01"), QStringLiteral("  ")}) {
        CampiParametri campi;
        LeggiParRegAcc(percorso, deposito, campi);
        QString designazione;
        int16_t prima = 0;
        CampiParametri vin;
        LeggiParRegVin(percorso, deposito, designazione, prima, vin);
        if (const auto righe = LeggiRigheFile(percorso)) {
            RiscriviSezioneAccise(*righe, deposito, campi);
            RiscriviSezioneVinificazione(*righe, deposito, designazione, vin);
        }
    }
    const QString progressivi = cp1252::decode(fuzz::Dati(dati, n).left(14));
    CampiParametri campi;
    LeggiParRegImb(progressivi, campi);
    QString riga2;
    LeggiParRegCom(progressivi, campi, riga2);
    for (const QString& campo : campi) {
        ValoreNumerico(campo);
        NumeroPerFile(campo);
        NumeroPerForm(campo);
    }
    return 0;
}
