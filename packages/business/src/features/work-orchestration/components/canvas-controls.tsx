import { Panel, useReactFlow, useViewportStore } from "@xyflow/react";
import { LayoutGrid, Lock, Maximize, Minus, Plus, Unlock } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { MAX_ZOOM, MIN_ZOOM } from "../model/graph";

function ControlButton(props: { label: string; disabled?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <Button
      variant="outline"
      size="icon"
      aria-label={props.label}
      title={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </Button>
  );
}

/** The control bar: zoom, fit, lock, actual size and automatic layout. */
export function CanvasControls(props: { locked: boolean; onToggleLock: () => void; onAutoLayout: () => void }) {
  const { t } = useTranslation();
  const flow = useReactFlow();
  // only the limits are watched, so panning and zooming do not redraw the bar
  const atMax = useViewportStore((s) => s.transform[2] >= MAX_ZOOM);
  const atMin = useViewportStore((s) => s.transform[2] <= MIN_ZOOM);
  return (
    <Panel position="bottom-right" className="flex flex-col gap-1" data-testid="canvas-controls">
      <ControlButton label={t("workGroups.tooltipZoomIn")} disabled={atMax} onClick={() => void flow.zoomIn()}>
        <Plus aria-hidden />
      </ControlButton>
      <ControlButton label={t("workGroups.tooltipZoomOut")} disabled={atMin} onClick={() => void flow.zoomOut()}>
        <Minus aria-hidden />
      </ControlButton>
      <ControlButton label={t("workGroups.tooltipFitView")} onClick={() => void flow.fitView()}>
        <Maximize aria-hidden />
      </ControlButton>
      <ControlButton
        label={
          props.locked
            ? t("workGroups.graph.unlockCanvasInteractionAriaLabel")
            : t("workGroups.graph.lockCanvasInteractionAriaLabel")
        }
        onClick={props.onToggleLock}
      >
        {props.locked ? <Lock aria-hidden /> : <Unlock aria-hidden />}
      </ControlButton>
      <ControlButton
        label={t("workGroups.tooltipActualSize")}
        onClick={() => void flow.setViewport({ x: 0, y: 0, zoom: 1 })}
      >
        <span className="text-[10px] font-semibold">1:1</span>
      </ControlButton>
      <ControlButton label={t("workGroups.tooltipAutoLayout")} onClick={props.onAutoLayout}>
        <LayoutGrid aria-hidden />
      </ControlButton>
    </Panel>
  );
}
