#include "editor/workspace/WorkspaceTheme.h"

#include "editor/curves/colors/EditorColorTokens.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/colors/UIColorTokens.h"

namespace {

const UIDefaultToken kWorkspaceTokens[] = {
    {0x010000, "Workspace Background", 0xFF1F1F1F},
    {0x020000, "Synth Background", 0xFF2D2D2D},
    {0x030000, "Effect Background", 0xFF2D2D2D},
    {0x040000, "Synth Header", 0xFF000000},
    {0x050000, "Effect Header", 0xFF000000},
    {0x060000, "Connection", 0xFF5484CC},
    {0x070000, "Selected Connection", 0xFFFFA468},
    {0x080000, "Top Menu Icon Inactive Color", 0xFFAAAAAA},
    {0x090000, "Synth Header Stripe", 0xFFFF0000},
    {0x0A0000, "Effect Header Stripe", 0xFF5591FF},
    // Both names end with a blank, as themes stored them.
    {0x3A0000, "'Remove...' Text Color ", 0xFFFF8080},
    {0x3B0000, "Modal Pop-Up Edge Color ", 0xFF089EFD},
    // Numbers, not colours.
    {0x3CFFFF, "Modal Pop-Up Edge Width", 2},
    {0x3DFFFF, "Modal Pop-Up Corner Rounding", 8},
};

}  // namespace

void RegisterWorkspaceColors(UIColorManager* manager) {
    // The table is made here when nothing made it yet: the workspace's tokens must resolve.
    if (manager == nullptr) manager = UIColorManager::Instance();
    for (const UIDefaultToken& t : kWorkspaceTokens) manager->AddToken(t.token, t.value, t.name);
    // The editors' own colours (0x100000 to 0x2F0000) belong to the workspace's table too.
    RegisterEditorColorTokens(manager);
}
