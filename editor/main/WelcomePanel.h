#pragma once
// The panel that greets a first start: a title and a short introduction of the instrument
// on a rounded blue panel; any press closes it.

class UIElement;

// The panel, not yet opened; the caller owns it until a layer takes it.
UIElement* BuildWelcomePanel();
