// TEMPORARY: the value pictures, still to come. Until then a picture control shows
// nothing of its value.

#include "ui64/preview/value_pictures.h"

void ComposeValuePicture(SettingsContext*, DialogPage*, DialogControlRow*, HDC, const RECT*) {}
