// CANTINA.INI as any program reads it: the fixed-column options, the register options the parameters
// form fills, and the rewrite of its managed lines.
#include "fuzz/Ambiente.h"
#include "regparams/CantinaIni.h"

#include <array>

using namespace cellarix;

namespace {

class Controlli : public ControlliOpzioni {
public:
    bool Spuntato(int i) const override { return spunte.at(size_t(i)); }
    void ImpostaSpunta(int i, bool s) override { spunte.at(size_t(i)) = s; }
    QString Testo(int i) const override { return testi.at(size_t(i)); }
    void ImpostaTesto(int i, const QString& t) override { testi.at(size_t(i)) = t; }
    void AbilitaTesto(int) override {}
    std::array<bool, 7> spunte{};
    std::array<QString, 6> testi;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n)
{
    const QString percorso = fuzz::ScriviFile(QStringLiteral("CANTINA.INI"), dati, n);
    if (const auto opzioni = OpzioniCantina::Leggi(percorso)) {
        for (const QString& riga : TestoCantinaIniPredefinito()) {
            // The keys come from the default text, not from the input, so known names are looked
            // up in a file of arbitrary bytes. A line under 21 characters is taken whole.
            const QString chiave = riga.left(21).trimmed();
            opzioni->Presente(chiave);
            opzioni->Valore(chiave, 8);
            opzioni->Valore(chiave, -1);
        }
        // Made anew for each input, with ticks false and texts null, so nothing carries over
        // between runs.
        Controlli c;
        int16_t errore = 0;
        bool mostra = false;
        LeggiCantinaIni(c, errore, &mostra);
        // Must follow the read, since it takes the ticks and texts as that call left them in c.
        RiscriviRigheCantina(opzioni->Righe(), c);
    }
    return 0;
}
