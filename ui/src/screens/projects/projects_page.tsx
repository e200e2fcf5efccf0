// Projects in three arrangements, sortable by dragging; the selected one (or the actions without
// project) shown and edited on the right; new projects through the editor dialog.
import { useEffect, useMemo, useRef, useState } from "react";
import {
  Box,
  ChevronDown,
  ChevronRight,
  Folder,
  FolderKanban,
  LayoutList,
  Layers,
  List,
  Plus,
} from "lucide-react";
import { ActionDetailPanel } from "@/components/detail_panel";
import { ListDetailFrame } from "@/components/list_detail_frame";
import { Button, IconButton } from "@/components/ui";
import { useFoldingColumns } from "@/hooks/use_folding_columns";
import { listProjects, type ActionStatus, type Project } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import {
  useActionStore,
  useCollectionStore,
  useProjectStore,
  useUiStore,
  type ProjectsViewMode,
} from "@/stores";
import { ProjectDetail, NoProjectView } from "./project_detail";
import { ProjectEditorDialog } from "./project_editor_dialog";
import { SortableProjectList } from "./project_list";
import {
  INITIALLY_OPEN,
  collectionSections,
  completedOrArchivedCount,
  flatList,
  openCount,
  projectTaskCounts,
  statusSections,
  type ProjectSection,
} from "./project_lists";

const NO_PROJECT = -1;

const VIEWS: { mode: ProjectsViewMode; tip: string; Icon: typeof List }[] = [
  { mode: "grouped", tip: "分组显示", Icon: LayoutList },
  { mode: "flat", tip: "平铺显示", Icon: List },
  { mode: "collection", tip: "按项目集分组", Icon: Layers },
];

export default function ProjectsPage() {
  const projects = useProjectStore((s) => s.projects);
  const fetchProjects = useProjectStore((s) => s.fetchProjects);
  const reorderProjects = useProjectStore((s) => s.reorderProjects);
  const collections = useCollectionStore((s) => s.collections);
  const fetchCollections = useCollectionStore((s) => s.fetchCollections);
  const actions = useActionStore((s) => s.actions);
  const viewMode = useUiStore((s) => s.projectsViewMode);
  const setViewMode = useUiStore((s) => s.setProjectsViewMode);
  const showCompleted = useUiStore((s) => s.projectsShowCompleted);
  const setShowCompleted = useUiStore((s) => s.setProjectsShowCompleted);
  const closeDetailPanel = useUiStore((s) => s.closeDetailPanel);
  const panelOpen = useUiStore((s) => s.detailPanelOpen);
  const detailActionId = useUiStore((s) => s.detailActionId);
  const [selection, setSelection] = useState<number | null>(null);
  const [editorOpen, setEditorOpen] = useState(false);
  const [openSections, setOpenSections] = useState<ReadonlySet<ActionStatus>>(INITIALLY_OPEN);

  // While the completed and archived projects are shown, the archived ones are loaded too, so
  // that one can be taken out of the archive; leaving the page loads the usual list again.
  const loadedArchived = useRef(false);
  useEffect(() => {
    if (showCompleted) loadedArchived.current = true;
    void fetchProjects(showCompleted);
  }, [fetchProjects, showCompleted]);
  useEffect(
    () => () => {
      if (loadedArchived.current) void fetchProjects(false);
    },
    [fetchProjects],
  );
  useEffect(() => {
    void fetchCollections();
  }, [fetchCollections]);
  // While they are hidden, the archived projects the store does not hold are counted from a list
  // of their own, so that the switch names the number it shows.
  const [archived, setArchived] = useState<readonly Project[]>([]);
  useEffect(() => {
    if (showCompleted) return;
    let live = true;
    listProjects(true).then(
      (all) => live && setArchived(all.filter((p) => p.status === "archived")),
      (e) => console.error("Failed to count the archived projects:", e),
    );
    return () => {
      live = false;
    };
  }, [showCompleted]);

  const counts = useMemo(() => projectTaskCounts(actions), [actions]);
  const withoutProject = useMemo(() => actions.filter((a) => a.project_id === null), [actions]);
  const sections = useMemo((): ProjectSection[] => {
    if (viewMode === "flat") {
      const flat = flatList(projects, showCompleted);
      return flat.length ? [{ key: "flat", heading: "", projects: flat }] : [];
    }
    if (viewMode === "collection") return collectionSections(flatList(projects, showCompleted), collections);
    return statusSections(projects, showCompleted);
  }, [viewMode, projects, showCompleted, collections]);
  const selected =
    selection !== null && selection !== NO_PROJECT ? projects.find((p) => p.id === selection) : undefined;
  const selectedActions = useMemo(
    () => (selected ? actions.filter((a) => a.project_id === selected.id) : []),
    [actions, selected],
  );
  const hiddenCount = useMemo(() => {
    if (showCompleted) return completedOrArchivedCount(projects);
    const held = new Set(projects.map((p) => p.id));
    return completedOrArchivedCount([...projects, ...archived.filter((p) => !held.has(p.id))]);
  }, [projects, archived, showCompleted]);

  // The open sections survive switching between projects, not a detour through the other views.
  const kind = selection === NO_PROJECT ? "none" : selected ? "project" : "placeholder";
  const [shownKind, setShownKind] = useState(kind);
  if (kind !== shownKind) {
    setShownKind(kind);
    setOpenSections(INITIALLY_OPEN);
  }
  // An action opened while no project is chosen (a reminder's "查看") is shown with its project,
  // or among those without one, where the panel has its place. A panel that was already open
  // when the page came stays behind the placeholder.
  const [seenDetailId, setSeenDetailId] = useState(detailActionId);
  if (detailActionId !== seenDetailId) {
    setSeenDetailId(detailActionId);
    if (detailActionId !== null && panelOpen && kind === "placeholder") {
      const projectId = actions.find((a) => a.id === detailActionId)?.project_id;
      setSelection(projectId != null && projects.some((p) => p.id === projectId) ? projectId : NO_PROJECT);
    }
  }
  const sectionToggle = {
    open: openSections,
    onToggle: (status: ActionStatus) =>
      setOpenSections((prev) => {
        const next = new Set(prev);
        if (!next.delete(status)) next.add(status);
        return next;
      }),
  };

  const columns = useFoldingColumns(kind !== "placeholder");

  const select = (id: number) => {
    closeDetailPanel();
    setSelection(id);
    columns.chosen();
  };

  return (
    <ListDetailFrame
      columns={columns}
      listLabel="项目列表"
      pageTitle="项目"
      backLabel="返回项目列表"
      back={!panelOpen}
      list={
        <>
          <header className="space-y-3 border-b border-stone-200 p-4">
            <div className="flex items-center justify-between">
              <h1 className="flex items-center gap-2 text-lg font-semibold text-stone-800">
                <FolderKanban className="size-5 text-amber-500" aria-hidden />
                项目
              </h1>
              <div className="flex gap-0.5" role="group" aria-label="显示方式">
                {VIEWS.map(({ mode, tip, Icon }) => (
                  <IconButton
                    key={mode}
                    label={tip}
                    aria-pressed={
                      viewMode === mode ||
                      (mode === "grouped" && viewMode !== "flat" && viewMode !== "collection")
                    }
                    icon={<Icon className="size-4" aria-hidden />}
                    onClick={() => setViewMode(mode)}
                    className="aria-pressed:bg-amber-100 aria-pressed:text-amber-700"
                  />
                ))}
              </div>
            </div>
            <Button variant="primary" className="w-full justify-center" onClick={() => setEditorOpen(true)}>
              <Plus className="size-4" aria-hidden />
              新建项目
            </Button>
          </header>
          <div className="flex-1 space-y-3 overflow-y-auto p-3">
            <button
              type="button"
              aria-current={selection === NO_PROJECT || undefined}
              onClick={() => select(NO_PROJECT)}
              className={cn(
                "flex w-full items-center gap-2 rounded-lg border px-3 py-2 text-sm",
                selection === NO_PROJECT
                  ? "border-amber-300 bg-amber-50"
                  : "border-stone-200 bg-white hover:shadow-sm",
              )}
            >
              <Box className="size-4 text-stone-400" aria-hidden />
              <span className="flex-1 text-left text-stone-700">无项目</span>
              <span className="rounded-full bg-stone-100 px-1.5 text-xs text-stone-600 tabular-nums">
                {openCount(withoutProject)}
              </span>
            </button>
            <hr className="border-stone-200" />
            {sections.map((s) => (
              <section key={s.key}>
                {s.heading && (
                  <h2 className="mb-1 flex items-center gap-1.5 px-1 text-xs font-semibold text-stone-500">
                    {viewMode === "collection" && s.key !== "ungrouped" && (
                      <span className={cn("size-2 rounded-full", paletteColor(s.color).bg)} aria-hidden />
                    )}
                    {`${s.heading} (${s.projects.length})`}
                  </h2>
                )}
                <SortableProjectList
                  label={s.heading || "项目"}
                  projects={s.projects}
                  counts={counts}
                  selectedId={selection}
                  onSelect={select}
                  onReorder={(a, b) => void reorderProjects(a, b)}
                />
              </section>
            ))}
            <Button
              variant="link"
              size="text"
              className="flex px-1 text-xs"
              onClick={() => setShowCompleted(!showCompleted)}
            >
              {showCompleted ? (
                <ChevronDown className="size-3.5" aria-hidden />
              ) : (
                <ChevronRight className="size-3.5" aria-hidden />
              )}
              {`${showCompleted ? "隐藏" : "显示"}已完成/已归档 (${hiddenCount})`}
            </Button>
          </div>
        </>
      }
      dialogs={editorOpen && <ProjectEditorDialog onClose={() => setEditorOpen(false)} />}
    >
      {panelOpen && kind !== "placeholder" ? (
        <ActionDetailPanel />
      ) : kind === "none" ? (
        <NoProjectView actions={withoutProject} sections={sectionToggle} />
      ) : selected ? (
        <ProjectDetail project={selected} actions={selectedActions} sections={sectionToggle} />
      ) : (
        <div className="flex h-full flex-col items-center justify-center gap-2 text-sm text-stone-400">
          <Folder className="size-10 text-stone-300" aria-hidden />
          选择一个项目查看详情
        </div>
      )}
    </ListDetailFrame>
  );
}
