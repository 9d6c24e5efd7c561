/*
 * Turns the engine's error status codes into user-facing text by indexing a table of messages from
 * the lowest code.
 */
#include "Velmar.h"

const char* velmarErrorMessage (int status)
{
    static const char* const messages[] = {
        "Incorrect number of channels.", // -10000
        "Out of memory.",                // -9999
        "Instance does not exist.",      // -9998
        "Incompatible sample rate.",     // -9997
        "Not initialised.",              // -9996
        "Value out of range.",           // -9995
        "Too Many Frames Requested.",    // -9994
    };
    // Codes outside the table, such as ok (0) and nullSource (-9993), get "".
    if (status < VelmarStatus::incorrectChannelCount || status > VelmarStatus::tooManyFramesRequested)
        return "";
    // The codes run one apart from -10000, so -9997 gives index 3.
    return messages[status - VelmarStatus::incorrectChannelCount];
}
