#include "N64Vantor/live_translator.h"

namespace N64Vantor {

DecoderOptions& decoder_options() {
    static DecoderOptions options;
    return options;
}

void live_translator_init() {
    DecoderOptions& options = decoder_options();
    options.pseudo_move = 0;
    options.pseudo_b = 0;
    options.pseudo_beqz = 0;
    options.pseudo_bnez = 0;
    options.pseudo_negu = 0;
}

}  // namespace N64Vantor
