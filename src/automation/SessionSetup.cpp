/*
 * Switches off proofing as you type, prompts, alerts, screen updating and macros on a server;
 * ServerSession::App calls it on each server it creates.
 */
#include "SessionSetup.h"

namespace tobrane::automation {

void ConfigureSession(Application& app) {
    app.Options().SetCheckGrammarAsYouType(false);
    app.Options().SetCheckGrammarWithSpelling(false);
    app.Options().SetSaveNormalPrompt(false);
    app.Options().SetSuggestSpellingCorrections(false);
    app.Options().SetCheckSpellingAsYouType(false);
    app.SetDisplayAlerts(wdAlertsNone);
    app.SetScreenUpdating(false);
    app.SetAutomationSecurity(msoAutomationSecurityForceDisable);
}

}  // namespace tobrane::automation
