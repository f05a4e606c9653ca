#pragma once
// The texts of the movement library's checks and their composition into one message.
#include <QString>

#include <array>
#include <cstdint>

namespace cellarix {

class MessaggiValidazione {
public:
    static constexpr int kNumeroTesti = 42;  // indexes 0 to 41; 41 stays empty

    // Fills texts 0 to 40.
    void CaricaMessaggiValidazione();

    // For n from da to a: when character n + 1 of esiti is "1", text n and " .". Flags without a text
    // (indexes outside 0-41) are skipped.
    QString ComponiMessaggiValidazione(int32_t da, int16_t a, const QString& esiti) const;

    const QString& testo(int indice) const { return testi_.at(indice); }

private:
    std::array<QString, kNumeroTesti> testi_;
};

}  // namespace cellarix
