#include "N64Vantor/live_translator.h"

#include "N64Vantor/decoder.h"

namespace N64Vantor {

void live_translator_init() {
    DecoderOptions& options = decoder_options();
    options.pseudo_beqz = false;
    options.pseudo_bnez = false;
    options.pseudo_move = false;
    options.pseudo_not = false;
    options.pseudo_bal = false;
}

}  // namespace N64Vantor
