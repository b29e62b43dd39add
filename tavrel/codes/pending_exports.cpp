// Temporary stand-in until the code encoder is built.
#include "tavrel/codes/code_words.h"
#include "tavrel/messages.h"

namespace tavrel {

void Encode_Codes() { Write_Message_Stop("Encode_Codes: not built yet", true); }

}  // namespace tavrel
