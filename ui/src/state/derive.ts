// The values the views read that follow from the selection: route, key,
// model choices and the selected model.
import type { PricingGroup, PricingModelGroups } from '../lib/pricingModels';
import type { Route, ToolDefinition, ToolStatus } from '../lib/types';

export type KeyMap = Record<string, string>;

export interface SelectionInputs {
  selectedTool: string | null;
  definition: ToolDefinition | null;
  status: ToolStatus | null;
  routes: Record<string, Route>;
  chosenModels: Record<string, string>;
  relayKeys: KeyMap;
  officialKeys: KeyMap;
  pricingModelGroups: PricingModelGroups | null;
}

export interface Selection {
  officialAvailable: boolean;
  /** The route or model shown differs from what the connected tool's files say: not written yet. */
  unapplied: boolean;
  route: Route;
  apiKey: string;
  activeModelChoices: string[];
  selectedModel: string;
}

// The live list a tool's relay choices come from, as its record names; the mixed one for a tool the
// catalogue does not know.
export const modelGroupOf = (definition: Pick<ToolDefinition, 'modelGroup'> | null | undefined): PricingGroup =>
  definition?.modelGroup ?? 'mix';

export const chosenModelKey = (toolId: string, route: Route) => `${toolId}|${route}`;

// The status text of a tool whose configuration the scan found on the vendor's endpoint.
export const OFFICIAL_STATUS_TEXT = '已接入官方';

// The route the tool's configuration file is connected to, as the last scan saw it.
export const scannedRoute = (status: ToolStatus | null): Route =>
  status?.statusText === OFFICIAL_STATUS_TEXT ? 'official' : 'relay';

export function deriveSelection(i: SelectionInputs): Selection {
  const d = i.definition;
  const officialAvailable = d?.official !== undefined;
  // Until the user picks a route, the panel shows the one the tool is connected to, so that
  // launching an official setup never moves it to the relay unasked.
  const scanned = scannedRoute(i.status);
  const route: Route =
    i.selectedTool !== null && officialAvailable ? (i.routes[i.selectedTool] ?? scanned) : 'relay';

  const keys = route === 'official' ? i.officialKeys : i.relayKeys;
  const apiKey = i.selectedTool === null ? '' : (keys[i.selectedTool] ?? '');

  let activeModelChoices: string[] = [];
  if (d) {
    const live = i.selectedTool !== null ? i.pricingModelGroups?.[modelGroupOf(d)] : undefined;
    if (route === 'official' && d.official) activeModelChoices = d.official.models;
    else if (live && live.length > 0) activeModelChoices = live;
    else activeModelChoices = d.modelChoices;
  }

  let selectedModel = '';
  if (i.selectedTool !== null && d) {
    const chosen = i.chosenModels[chosenModelKey(i.selectedTool, route)];
    const current = i.status?.currentModel ?? '';
    // On the official route only a file connected to it names an official model. A file connected to
    // the relay shows its own model, whatever it is: the relay's model field takes any name.
    const known = route === 'relay' ? d.modelChoices : scanned === 'official' ? (d.official?.models ?? []) : [];
    const fromRelayFile = route === 'relay' && scanned === 'relay' && i.status?.configured === true && current !== '';
    if (chosen !== undefined) selectedModel = chosen;
    else if (fromRelayFile || known.includes(current)) selectedModel = current;
    else selectedModel = activeModelChoices[0] ?? d.defaultModel;
  }

  const unapplied =
    i.status?.configured === true && (route !== scanned || selectedModel.trim() !== i.status.currentModel);
  return { officialAvailable, unapplied, route, apiKey, activeModelChoices, selectedModel };
}
