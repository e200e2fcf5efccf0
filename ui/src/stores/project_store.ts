// The projects that are not archived (unless a load asked for the archived ones too), as the last
// load left them plus changes since.
import { create } from "zustand";
import * as ipc from "@/ipc";
import {
  AnalyticsEvent,
  isListedProject,
  recordAnalyticsEvent,
  type CreateProjectInput,
  type Project,
  type ProjectStatus,
  type UpdateProjectInput,
} from "@/ipc";
import { computeReorder, sortBySortOrder } from "@/lib/sort_order";
import { memoLast } from "./memo";
import { errorText, loadList, replaceById } from "./records";

export interface ProjectState {
  projects: Project[];
  loading: boolean;
  error: string | null;
  fetchProjects(includeArchived?: boolean): Promise<void>;
  // Reads the list again as the last load asked for it.
  refreshProjects(): Promise<void>;
  createProject(input: CreateProjectInput): Promise<Project>;
  updateProject(id: number, input: UpdateProjectInput): Promise<Project>;
  reorderProjects(activeId: number, overId: number): Promise<void>;
}

const initialState = { projects: [] as Project[], loading: false, error: null as string | null };

// Whether the last load asked for the archived projects too.
let lastIncludeArchived = false;

export const useProjectStore = create<ProjectState>()((set, get) => ({
  ...initialState,

  async fetchProjects(includeArchived = false) {
    lastIncludeArchived = includeArchived;
    await loadList(set, "projects", () => ipc.listProjects(includeArchived));
  },

  refreshProjects: () => get().fetchProjects(lastIncludeArchived),

  async createProject(input) {
    const project = await ipc.createProject(input);
    set((s) => ({ projects: [...s.projects, project] }));
    recordAnalyticsEvent(AnalyticsEvent.PROJECT_CREATED, { type: project.project_type });
    return project;
  },

  async updateProject(id, input) {
    const project = await ipc.updateProject(id, input);
    set((s) => ({ projects: replaceById(s.projects, project) }));
    return project;
  },

  // Within the projects of the dragged project's status; the others keep their numbers.
  async reorderProjects(activeId, overId) {
    const snapshot = get().projects;
    const dragged = snapshot.find((p) => p.id === activeId);
    if (!dragged) return;
    const group = snapshot.filter((p) => p.status === dragged.status);
    const move = computeReorder(group, activeId, overId);
    if (!move) return;
    const moved = new Map(move.list.map((p) => [p.id, p]));
    set({ projects: sortBySortOrder(snapshot.map((p) => moved.get(p.id) ?? p)) });
    try {
      await ipc.reorderProjects(move.items);
    } catch (e) {
      set({ projects: snapshot, error: errorText(e) });
      console.error("Failed to reorder projects:", e);
    }
  },
}));

export function resetProjectStore(): void {
  useProjectStore.setState({ ...initialState });
}

// The seeded Inbox project holds the actions without a project: no list or choice shows it.
export const listedProjects = <P extends { id: number }>(projects: readonly P[]): P[] =>
  projects.filter(isListedProject);
const listedOfStore = memoLast((projects: readonly Project[]) => listedProjects(projects));
export const selectListedProjects = (s: Pick<ProjectState, "projects">) => listedOfStore(s.projects);

const byStatus = (status: ProjectStatus) => {
  const run = memoLast((projects: Project[]) => projects.filter((p) => p.status === status));
  return (s: Pick<ProjectState, "projects">) => run(s.projects);
};

// One selector per status, each the projects of that status in list order.
export const selectProjectsByStatus: Record<ProjectStatus, (s: Pick<ProjectState, "projects">) => Project[]> =
  {
    pending: byStatus("pending"),
    active: byStatus("active"),
    on_hold: byStatus("on_hold"),
    completed: byStatus("completed"),
    archived: byStatus("archived"),
  };
