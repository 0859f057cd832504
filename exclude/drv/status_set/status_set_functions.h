// Set handlers of the printing functions that have an on/off switch (scaling, N-up,
// duplex, sort, staple, punch, fold) and of the covers and inserted sheets. A switch
// of 0 only turns the function off; otherwise the values are checked, tried with the
// function on where the model's rules may refuse them then, and written before the
// switch.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Functions with a switch, covers and inserted sheets.
int SetScale(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetNup(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetDuplex(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetSort(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetSwitchedFinisher(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetMarkSheet(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetBackCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetReverseCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
