#pragma once
// The desktop's text services through SDL: its clipboard (the process's own while SDL's
// video does not run) and the input method's candidate area.

// Makes SDL's services the default that UITextServices::Current answers while no other
// services are installed. Windows call it when they are made; calling it again is harmless.
void InstallSDLTextServices();
