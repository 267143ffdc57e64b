// What the interface adds to the core's tool catalogue (get_tool_catalogue): lookups over the
// loaded records, the relay address filled into tutorials, and where the logos are. The records
// themselves (names, descriptions, model lists, tutorials) come from the core only.
import type { ToolDefinition, ToolTutorial } from '../lib/types';

export type { ToolDefinition, ToolTutorial } from '../lib/types';

/** The definition with exactly this id in the loaded catalogue, or undefined. */
export function findDefinition(
  catalogue: readonly ToolDefinition[],
  id: string | null | undefined,
): ToolDefinition | undefined {
  return id == null ? undefined : catalogue.find((d) => d.id === id);
}

export type TutorialDefinition = ToolDefinition & { tutorial: ToolTutorial };

/** The tools that come with a tutorial, in catalogue order. */
export const tutorialDefinitions = (catalogue: readonly ToolDefinition[]): TutorialDefinition[] =>
  catalogue.filter((d): d is TutorialDefinition => d.tutorial !== undefined);

// Where a tutorial's texts quote the relay base URL.
export const TUTORIAL_RELAY_PLACEHOLDER = '{relayBaseUrl}';

// Every placeholder is replaced once; the address itself is never searched again, whatever it holds.
const fillRelay = (text: string, relayBaseUrl: string) => text.split(TUTORIAL_RELAY_PLACEHOLDER).join(relayBaseUrl);

/** The tutorial as shown: the relay base URL (a build setting of the core) in place of its placeholder. */
export function fillTutorial(tutorial: ToolTutorial, relayBaseUrl: string): ToolTutorial {
  return {
    steps: tutorial.steps.map((step) => fillRelay(step, relayBaseUrl)),
    note: fillRelay(tutorial.note, relayBaseUrl),
  };
}

/** Whether the tutorial quotes the relay at all: the tutorial of a tool that cannot use the relay does not. */
export const tutorialQuotesRelay = (tutorial: ToolTutorial): boolean =>
  [...tutorial.steps, tutorial.note].some((text) => text.includes(TUTORIAL_RELAY_PLACEHOLDER));

// Logos live in public/icons/tools/: the file the record names (`logo`: "png", else the .svg) is asked
// first, the other one after it, and a tool with neither shows an empty tile. Their sources are in
// THIRD-PARTY-NOTICES.md.
/** A command-line tool or agent: it runs in a terminal, can be verified and can be given its path. */
export const runsInTerminal = (category: string) => category === 'CLI Code' || category === 'Agents';

export const toolLogoSvg = (id: string) => `/icons/tools/${id}.svg`;
export const toolLogoPng = (id: string) => `/icons/tools/${id}.png`;
