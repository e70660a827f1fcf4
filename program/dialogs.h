// The dialogs that live above the application (save options, batch, about, share, plug-in
// install): the program hands the application a runner for each before it starts.
#pragma once

class CMVMorvaneApp;

void InstallProgramDialogs(CMVMorvaneApp& application);
// Ends the dialogs that outlive one showing; before the display goes.
void ReleaseProgramDialogs();
