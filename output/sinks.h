#pragma once
// Installation of the message sink tables (used by the logging set-up; callers print through
// the Print* operations of messages.h).

enum class TraceTarget { None, Console, Log };

// The default table: console only, debug and verbose silent.
void zclSinksInstallDefault();
// The file table: text, lines, warnings and errors also go into the debug log; debug and
// verbose silent until zclSinksSetDebug/zclSinksSetVerbose.
void zclSinksInstallFile();
void zclSinksSetDebug(TraceTarget target);
void zclSinksSetVerbose(TraceTarget target);
