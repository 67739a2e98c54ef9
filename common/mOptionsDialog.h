#pragma once

// The options dialog's shared parts: its pages and its font choice. The
// program's dialog is found through ProgramServices::OptionsDialog().

// The options page shown last (from 0), so that the options dialog opens on
// it again; 0 at start.
extern int SelectedOptionsPage;

// Shows the options dialog's page of the selected tab, hides the others, and
// remembers it in SelectedOptionsPage.
void ShowSelectedOptionsPage();

// Lets the user choose the user font from the options dialog; OK enables its
// cmdApply and takes the font into memory (written when the options are applied).
void ShowOptionsFontDialog();
