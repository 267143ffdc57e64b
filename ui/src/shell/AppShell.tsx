import { useEffect, useState } from 'react';
import { useTools } from '../state/ToolsProvider';
import { EnvironmentPage } from '../pages/EnvironmentPage';
import { GuidePage } from '../pages/GuidePage';
import { McpPage } from '../pages/McpPage';
import { StatusOverviewPage } from '../pages/StatusOverviewPage';
import { ToolCatalogueView } from '../pages/ToolCatalogueView';
import { PrecheckDialog } from '../panels/PrecheckDialog';
import { ToolDetailPanel } from '../panels/ToolDetailPanel';
import { navPages, startPage, type PageId } from './navPages';
import { SettingsDialog } from './SettingsDialog';
import { readStoredTheme, showTheme } from './theme';
import { TitleBar } from './TitleBar';
import { Toast } from './Toast';
import { useWindowMaximised } from './windowOps';

function PageBody({ page }: { page: PageId }) {
  switch (page) {
    case 'news':
      return <StatusOverviewPage />;
    case 'localLlm':
      return <EnvironmentPage />;
    case 'courses':
      return <GuidePage />;
    case 'apps':
      return <ToolCatalogueView />;
    case 'mcp':
      return <McpPage />;
  }
}

export function AppShell() {
  const { toast, holdToast, pendingPage, clearPendingPage, appSettings } = useTools();
  const [page, setPage] = useState<PageId>(startPage);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const maximised = useWindowMaximised();

  useEffect(() => {
    showTheme(readStoredTheme());
  }, []);

  useEffect(() => {
    document.documentElement.classList.toggle('window-maximized', maximised);
  }, [maximised]);

  useEffect(() => {
    if (!pendingPage) return;
    setPage(pendingPage);
    clearPendingPage();
  }, [pendingPage, clearPendingPage]);

  const entry = navPages.find((candidate) => candidate.id === page);

  return (
    <div
      className={`app-root ov-glow relative flex h-full flex-col overflow-hidden bg-cyber-bg text-cyber-text ${
        maximised ? '' : 'rounded-[14px]'
      }`}
    >
      <TitleBar page={page} version={appSettings?.version} onPageChange={setPage} onOpenSettings={() => setSettingsOpen(true)} />
      <main className="flex min-h-0 flex-1 flex-col px-7 pb-1 pt-6" data-page={page}>
        {page === 'apps' || !entry ? (
          <PageBody page={page} />
        ) : (
          <>
            <div className="mb-4 flex items-baseline gap-3">
              <h1 className="cjk-title text-cyber-text">{entry.label}</h1>
              <span className="page-kicker">{entry.kicker}</span>
            </div>
            {/* Focusable, so that the keyboard scrolls a page with nothing else to focus. */}
            <div className="pulse-scroll min-h-0 flex-1" tabIndex={0} role="region" aria-label={entry.label}>
              <PageBody page={page} />
            </div>
          </>
        )}
      </main>
      {page === 'apps' && <ToolDetailPanel />}
      <PrecheckDialog />
      <SettingsDialog isOpen={settingsOpen} onClose={() => setSettingsOpen(false)} />
      <Toast toast={toast} onHold={holdToast} />
    </div>
  );
}
