/*
 * Builds one screen kind away from the UI thread and posts the result to the UI module. The
 * constructor starts the body unless the module is quitting, and destruction cancels the build and
 * waits for it.
 */
#include "ui/FScreenLoadRequest.h"

#include "core/FBuildCancel.h"
#include "ui/FAppUserInterfaceModule.h"
#include "ui/FScreen.h"

FScreenLoadRequest::FScreenLoadRequest(FAppUserInterfaceModule& module, int32_t kind)
    : m_module(module), m_kind(kind)
{
    if (!m_module.isQuitting()) start();
}

FScreenLoadRequest::~FScreenLoadRequest()
{
    cancelAndWait();
}

void FScreenLoadRequest::main()
{
    if (m_module.isQuitting()) return;
    FRefT<FScreen> screen;
    try {
        FBuildCancel::Scope scope(m_cancelled);
        screen = m_module.buildScreen(m_kind);
    } catch (const FBuildCancel::Cancelled&) {
        return;
    }
    // A cancel that arrives after the build has finished still drops the screen.
    if (m_cancelled.load() || m_module.isQuitting()) return;
    m_module.postScreenLoaded(m_kind, std::move(screen));
}

void FScreenLoadRequest::cancelAndWait()
{
    m_cancelled = true;
    awaitBody();
}
