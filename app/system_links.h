// The one place where the link tables between modules get their targets: what the save data
// reaches in the message engine, the text overlay, the backlog, the option settings and the
// game mode's clock; what the message command reaches in the game mode; and the receivers of a
// display-mode switch. Lower modules hold these tables so that they need not include the
// modules above them; the start-up fills them before its first step.
#pragma once

// Sets every entry of every link table. Safe to run more than once.
void System_LinkModules();
