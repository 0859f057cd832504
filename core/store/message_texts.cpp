// Message texts of the model's resource library.

#include "core/store/message_texts.h"

// Until the resource library can be loaded every string is missing, so the text is empty.
void LoadMessageText(SettingsContext* /*ctx*/, UINT /*id*/, WCHAR* buffer, int size, BOOL /*complete*/) {
    if (buffer != nullptr && size > 0) buffer[0] = 0;
}
