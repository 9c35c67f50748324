// The window's control classes, where Qt's own differ from what the window needs: each in a file
// of its own, with what it does in a comment above it.
#pragma once

#include "commandbutton.h"
#include "focusring.h"
#include "hscrollbar.h"
#include "multilinebox.h"
#include "singlelinebox.h"
