// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Launch.h"

#include "MessageDialogs.h"
#include "Sound.h"
#include "TextRoutines.h"
#include "Texts.h"
#include "WinExec.h"

bool RunProgram(bool Report, const ShortString& CommandLine, std::uint16_t ShowMode) {
    bool Result = true;
    char Buffer[256];
    PasToPChar(Buffer, CommandLine);
    const std::uint16_t Code = WinExec(Buffer, ShowMode);
    if (Code >= 32) {
        return Result;
    }
    Result = false;
    if (Report) {
        const ShortString CodeText = IntToShortString(Code);
        MessageBeep(MB_ICONHAND);
        // Every append stops at 255 characters, so a long command line loses the end, code and all.
        ShortString Msg = Texts::LaunchError();
        Msg.Append(CommandLine);
        Msg.Append(Texts::LaunchErrorCode());
        Msg.Append(CodeText);
        Msg.Append(std::string_view(")"));
        MessageDlg(Msg.View(), TMsgDlgType::mtError);
    }
    return Result;
}

bool PlaySoundFile(const ShortString& SoundFile) {
    // Without a device the file is never looked up.
    if (waveOutGetNumDevs() == 0) {
        return false;
    }
    if (!FileFound(SoundFile)) {
        return false;
    }
    char Buffer[256];
    PasToPChar(Buffer, SoundFile);
    sndPlaySound(Buffer, 0);
    return true;
}
